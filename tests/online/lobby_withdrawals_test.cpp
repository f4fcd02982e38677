// The withdrawals the lobby client owes: each tried again until the lobby answers it, for a
// while, and the player's own requests never held behind the first try.
#include "online/lobby/lobby_withdrawals.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

constexpr int64_t kStartMs = 50'000;

TEST(LobbyWithdrawals, AWithdrawalIsTriedUntilAnsweredAndGivenUpAfterAWhile) {
  TLobbyWithdrawals owed;
  EXPECT_EQ(owed.NextDueMs(), std::nullopt);
  owed.Add("one", kStartMs);
  EXPECT_EQ(owed.NextDueMs(), kStartMs + TLobbyWithdrawals::kRetryMs);
  EXPECT_EQ(owed.TakeDue(kStartMs), std::nullopt) << "not at once: the player's next request first";
  const int64_t first = kStartMs + TLobbyWithdrawals::kRetryMs;
  EXPECT_EQ(owed.TakeDue(first), "one");
  EXPECT_EQ(owed.TakeDue(first), std::nullopt) << "tried: due again a retry later";
  EXPECT_EQ(owed.TakeDue(first + TLobbyWithdrawals::kRetryMs), "one");
  owed.Add("two", first);
  owed.Answered("one");  // "one" is owed no more
  EXPECT_EQ(owed.Size(), 1u);
  EXPECT_EQ(owed.TakeDue(kStartMs + TLobbyWithdrawals::kGiveUpMs + 1), "two")
      << "still within its while";
  EXPECT_EQ(owed.Size(), 1u);
  EXPECT_EQ(owed.TakeDue(first + TLobbyWithdrawals::kGiveUpMs + 1), std::nullopt);
  EXPECT_EQ(owed.Size(), 0u);
}

TEST(LobbyWithdrawals, AtMostAFewAreOwedAtOnce) {
  TLobbyWithdrawals owed;
  for (size_t i = 0; i <= TLobbyWithdrawals::kMaxPending; ++i) {
    owed.Add("t" + std::to_string(i), kStartMs);
  }
  EXPECT_EQ(owed.Size(), TLobbyWithdrawals::kMaxPending);
  EXPECT_EQ(owed.TakeDue(kStartMs + TLobbyWithdrawals::kRetryMs), "t1") << "the oldest went";
}

}  // namespace
}  // namespace qx
