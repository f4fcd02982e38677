// The requests waiting for the lobby worker, first in first out. A poll that
// finds another poll waiting is the same request and collapses into it; a
// room announcement, entry or close, a chat, a login or a logout is never
// replaced or dropped by a later request.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "online/lobby/lobby_request.h"

namespace qx {

class TLobbyQueue {
 public:
  // A bound no player reaches: the chat button and the room pages wait for
  // their answer. Beyond it only a poll is refused.
  static constexpr size_t kCapacity = 16;

  // Queues the request; false when a poll was refused (full queue). A poll
  // while another poll waits is taken as queued.
  bool Push(TLobbyRequest request);
  // The oldest request, or nothing.
  std::optional<TLobbyRequest> Pop();
  // Removes the polls that wait (the player logs out).
  void DropPolls();
  size_t Size() const { return waiting_.size(); }
  bool Empty() const { return waiting_.empty(); }

 private:
  std::deque<TLobbyRequest> waiting_;
};

}  // namespace qx
