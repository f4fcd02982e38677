// The withdrawals the lobby client still owes the lobby: each request that changes the lobby
// (a login, a room made or entered) carries a ticket, and one that brought no answer may still
// reach the lobby later, from a queue of a stopped service, say. The client then withdraws it by
// its ticket, again and again in the background until the lobby answers, for a while: the lobby
// undoes it, or keeps the ticket so that the request does nothing when it comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace qx {

class TLobbyWithdrawals {
 public:
  static constexpr int64_t kRetryMs = 2'000;     // between two tries of one withdrawal
  static constexpr int64_t kGiveUpMs = 300'000;  // the lobby keeps withdrawn tickets as long
  static constexpr size_t kMaxPending = 16;      // the oldest goes past this (never reached)

  // Owes the withdrawal of Ticket from NowMs on: due kRetryMs later, so that what the player
  // asks for next (a logout, say) is not held behind a withdrawal to a lobby that is away.
  void Add(std::string ticket, int64_t now_ms);
  // The time the next withdrawal is due (nothing when none is owed).
  std::optional<int64_t> NextDueMs() const;
  // The ticket of a withdrawal due at NowMs, marked as tried: due again kRetryMs later unless
  // Answered. Those owed since kGiveUpMs are dropped first.
  std::optional<std::string> TakeDue(int64_t now_ms);
  // The lobby answered the withdrawal of Ticket: it is owed no more.
  void Answered(const std::string& ticket);
  size_t Size() const { return pending_.size(); }

 private:
  struct TOwed {
    std::string Ticket;
    int64_t SinceMs = 0;
    int64_t DueMs = 0;
  };
  std::deque<TOwed> pending_;  // oldest first
};

}  // namespace qx
