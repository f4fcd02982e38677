// The room's guard against a member that holds it: a wait is past the limit only once it is
// longer than the silence limit and the margin, and a new frame, a new exchange or the same
// frame number at the next match's start begins a new wait.
#include "online/session/hold_guard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace qx {
namespace {

constexpr int64_t kTicksPerMs = 1;  // the clock counts milliseconds
constexpr int64_t kFrequency = 1000 * kTicksPerMs;
constexpr int32_t kFrame = 300;
constexpr TLockStepLimits kLimits{8000, 2000};
constexpr int64_t kLimitMs = kLimits.SilenceMs + kLimits.HoldMarginMs;

TEST(HoldGuard, AWaitIsPastTheLimitOnlyOnceLongerThanTheSilenceLimitAndTheMargin) {
  platform::ManualClock clock(kFrequency);
  THoldGuard guard(clock, kLimits);
  const THoldPass first = guard.Pass(kFrame);
  EXPECT_EQ(first.Passes, 1);
  EXPECT_EQ(first.HeldMs, 0);
  EXPECT_FALSE(first.PastLimit);
  clock.Advance(kLimitMs * kTicksPerMs);
  const THoldPass at_limit = guard.Pass(kFrame);
  EXPECT_EQ(at_limit.Passes, 2);
  EXPECT_EQ(at_limit.HeldMs, kLimitMs);
  EXPECT_FALSE(at_limit.PastLimit);
  clock.Advance(kTicksPerMs);
  const THoldPass past = guard.Pass(kFrame);
  EXPECT_EQ(past.HeldMs, kLimitMs + 1);
  EXPECT_TRUE(past.PastLimit);
}

TEST(HoldGuard, TheGamesOwnLimitIsTwentySeconds) {
  platform::ManualClock clock(kFrequency);
  THoldGuard guard(clock, TLockStepLimits{});
  guard.Pass(kFrame);
  constexpr int64_t kGameLimitMs = 20'000;
  clock.Advance(kGameLimitMs * kTicksPerMs);
  EXPECT_FALSE(guard.Pass(kFrame).PastLimit);
  clock.Advance(kTicksPerMs);
  EXPECT_TRUE(guard.Pass(kFrame).PastLimit);
}

// What comes between a long wait and the next pass.
struct TRestartCase {
  const char* What;
  int64_t Before;                               // what the long wait waited on
  std::function<int64_t(THoldGuard&)> Between;  // what the next pass waits on
};

TEST(HoldGuard, ANewFrameANewExchangeOrTheNextMatchsStartBeginsANewWait) {
  const TRestartCase cases[] = {
      // The frame stepped at last, and the next one is held.
      {"a new frame", kFrame, [](THoldGuard&) { return int64_t{kFrame + 1}; }},
      // A new exchange begins on the frame the old one was held on.
      {"a new exchange", kFrame,
       [](THoldGuard& guard) {
         guard.Restart();
         return int64_t{kFrame};
       }},
      // The match start held on frame 0, then the menus stepped on to the next match, whose
      // start waits on frame 0 again.
      {"the next match's start", 0,
       [](THoldGuard& guard) {
         guard.Restart();
         return int64_t{0};
       }},
  };
  for (const TRestartCase& c : cases) {
    platform::ManualClock clock(kFrequency);
    THoldGuard guard(clock, kLimits);
    guard.Pass(c.Before);
    clock.Advance((kLimitMs - 1) * kTicksPerMs);
    EXPECT_FALSE(guard.Pass(c.Before).PastLimit) << c.What;
    const int64_t next = c.Between(guard);
    clock.Advance(2 * kTicksPerMs);
    const THoldPass fresh = guard.Pass(next);
    EXPECT_EQ(fresh.Passes, 1) << c.What;
    EXPECT_EQ(fresh.HeldMs, 0) << c.What;
    EXPECT_FALSE(fresh.PastLimit) << c.What;
    clock.Advance(kLimitMs * kTicksPerMs);
    EXPECT_FALSE(guard.Pass(next).PastLimit) << c.What << ": the limit counts from the new wait";
    clock.Advance(kTicksPerMs);
    EXPECT_TRUE(guard.Pass(next).PastLimit) << c.What;
  }
}

}  // namespace
}  // namespace qx
