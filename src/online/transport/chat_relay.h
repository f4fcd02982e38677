// The host's relay of chat: a guest sends its chat line to the host alone, and
// the host sends it on to every guest, the writer too (whose own copy is not
// shown twice). The relay runs while a room is open and stops when the host
// starts the match sync, so that no chat travels during a match.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

namespace qx {

class TNetSend;

class TChatRelay {
 public:
  explicit TChatRelay(TNetSend& send) : send_(send) {}

  // A room opened or was joined: chat is relayed.
  void Start() { enabled_.store(true); }
  // The match sync started at the host, or the room closed: chat is no longer relayed.
  void Stop() { enabled_.store(false); }
  // Host: a guest's chat message (header and text) on to every guest, while the relay runs
  // (network thread).
  void Relay(std::span<const uint8_t> message);

 private:
  TNetSend& send_;
  std::atomic<bool> enabled_{false};
};

}  // namespace qx
