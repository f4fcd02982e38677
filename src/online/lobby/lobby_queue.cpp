/*
 * Keeps the lobby worker's waiting requests in order. Polls merge into a poll already waiting, and
 * only polls are ever refused.
 */
#include "online/lobby/lobby_queue.h"

#include <algorithm>

namespace qx {

namespace {

bool IsPoll(const TLobbyRequest& request) {
  return request.Kind == lrPoll;
}

}  // namespace

bool TLobbyQueue::Push(TLobbyRequest request) {
  if (IsPoll(request)) {
    // A second waiting poll would ask the same thing, so it reports success without being queued.
    if (std::any_of(waiting_.begin(), waiting_.end(), IsPoll)) {
      return true;
    }
    // The capacity limit applies only to polls; every other request is always queued.
    if (waiting_.size() >= kCapacity) {
      return false;
    }
  }
  waiting_.push_back(std::move(request));
  return true;
}

std::optional<TLobbyRequest> TLobbyQueue::Pop() {
  if (waiting_.empty()) {
    return std::nullopt;
  }
  TLobbyRequest oldest = std::move(waiting_.front());
  waiting_.pop_front();
  return oldest;
}

void TLobbyQueue::DropPolls() {
  std::erase_if(waiting_, IsPoll);
}

}  // namespace qx
