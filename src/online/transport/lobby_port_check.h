// The lobby's check, at login, that this machine's room port is open to the
// world: the game opens its room for a moment and the lobby sends a UDP probe
// (kind nmUdpCheck) to it. While the check runs a probe is taken only from the
// lobby's address; the room log says when one came through.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/net_address.h"

namespace qx {

class TRoomLog;

class TLobbyPortCheck {
 public:
  explicit TLobbyPortCheck(TRoomLog& log) : log_(log) {}

  // Starts or ends the check; while it runs, probes are taken from lobby_ip alone.
  void Set(bool running, uint32_t lobby_ip);
  // A datagram from `from` may be the lobby's probe (network thread).
  bool FromLobby(const platform::NetAddress& from) const;
  // The probe came through on the room's UDP port `room_port` (network thread).
  void NoteProbe(uint16_t room_port);
  // A probe came through since the room opened.
  bool ProbeSeen() const { return probe_seen_.load(); }
  // The room closed: no probe is seen yet for the next one.
  void ForgetProbe() { probe_seen_.store(false); }

 private:
  TRoomLog& log_;
  std::atomic<bool> running_{false};
  std::atomic<uint32_t> lobby_ip_{0};
  std::atomic<bool> probe_seen_{false};
};

}  // namespace qx
