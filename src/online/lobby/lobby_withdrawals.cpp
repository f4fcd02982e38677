/*
 * Keeps owed withdrawals in a bounded queue, each with a retry time. The client asks NextDueMs
 * when to wake, TakeDue for one ticket at a time, and calls Answered to drop a ticket.
 */
#include "online/lobby/lobby_withdrawals.h"

#include <algorithm>

namespace qx {

void TLobbyWithdrawals::Add(std::string ticket, int64_t now_ms) {
  if (pending_.size() >= kMaxPending) {
    // At the cap, the oldest owed withdrawal is dropped to make room.
    pending_.pop_front();
  }
  pending_.push_back({std::move(ticket), now_ms, now_ms + kRetryMs});
}

std::optional<int64_t> TLobbyWithdrawals::NextDueMs() const {
  if (pending_.empty()) {
    return std::nullopt;
  }
  return std::min_element(pending_.begin(), pending_.end(),
                          [](const TOwed& a, const TOwed& b) { return a.DueMs < b.DueMs; })
      ->DueMs;
}

std::optional<std::string> TLobbyWithdrawals::TakeDue(int64_t now_ms) {
  // Give-up counts from Add, not from the last try: a ticket added at 0 is dropped once now passes
  // 300000.
  std::erase_if(pending_, [now_ms](const TOwed& o) { return now_ms - o.SinceMs > kGiveUpMs; });
  for (TOwed& owed : pending_) {
    // Returns only one ticket per call, the first due in queue order, which is oldest first.
    if (owed.DueMs <= now_ms) {
      owed.DueMs = now_ms + kRetryMs;
      return owed.Ticket;
    }
  }
  return std::nullopt;
}

void TLobbyWithdrawals::Answered(const std::string& ticket) {
  std::erase_if(pending_, [&ticket](const TOwed& o) { return o.Ticket == ticket; });
}

}  // namespace qx
