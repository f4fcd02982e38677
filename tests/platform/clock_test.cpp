/*
 * Checks that ManualClock moves only through Advance, Sleep, WaitPast and Set, and that the system
 * clock is steady with nanosecond ticks. Sleep converts a duration into ticks at the clock's
 * frequency and is counted; WaitPast lands one tick past its deadline.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

TEST(ManualClockTest, MovesOnlyWhenToldAndSleepAdvancesIt) {
  // The arguments are the tick frequency and the starting tick.
  platform::ManualClock clock(1'000'000, 50);
  EXPECT_EQ(clock.Frequency(), 1'000'000);
  EXPECT_EQ(clock.Now(), 50);
  // 50 + 100 gives 150, and the negative step is ignored.
  clock.Advance(100);
  clock.Advance(-5);  // never backward
  EXPECT_EQ(clock.Now(), 150);
  // 1 ms at 1,000,000 ticks a second is 1000 ticks: 150 + 1000 = 1150.
  clock.Sleep(1ms);
  EXPECT_EQ(clock.Now(), 1150);
  clock.Sleep(0us);  // a sleep always moves time a little
  EXPECT_EQ(clock.Now(), 1151);
  // Only the two Sleep calls count; Advance and Set do not.
  EXPECT_EQ(clock.SleepCount(), 2);
  // Unlike Advance, Set may move time backward, here from 1151 to 7.
  clock.Set(7);
  EXPECT_EQ(clock.Now(), 7);
}

TEST(ManualClockTest, SleepRoundsUpAtCoarseFrequencies) {
  platform::ManualClock clock(1000);  // millisecond ticks
  // 1500 us at 1000 ticks a second is 1.5 ticks, rounded up to 2 from a start of 0.
  clock.Sleep(1500us);
  EXPECT_EQ(clock.Now(), 2);
}

TEST(ManualClockTest, WaitPastLandsJustPastTheDeadline) {
  platform::ManualClock clock(1'000'000, 100);
  // 16,766 + 1 = 16,767; WaitPast jumps the time without counting as a sleep.
  clock.WaitPast(16'766);
  EXPECT_EQ(clock.Now(), 16'767);
  clock.WaitPast(50);  // already past: nothing moves
  EXPECT_EQ(clock.Now(), 16'767);
  EXPECT_EQ(clock.SleepCount(), 0);
}

TEST(SteadyClockTest, WaitPastEndsPastTheDeadline) {
  platform::Clock& clock = platform::SystemClock();
  // Near deadlines (inside the spin) and far ones (a sleep first), and one
  // already past.
  for (const int64_t ahead_ns : {-1'000'000, 0, 50'000, 2'000'000}) {
    const int64_t deadline = clock.Now() + ahead_ns;
    clock.WaitPast(deadline);
    // The check is strictly greater, so landing exactly on the deadline would fail.
    EXPECT_GT(clock.Now(), deadline) << ahead_ns;
  }
}

TEST(SteadyClockTest, NeverGoesBackward) {
  platform::Clock& clock = platform::SystemClock();
  // A billion ticks a second, so each tick is one nanosecond.
  EXPECT_EQ(clock.Frequency(), 1'000'000'000);
  int64_t last = clock.Now();
  for (int i = 0; i < 1000; ++i) {
    const int64_t now = clock.Now();
    EXPECT_GE(now, last);
    last = now;
  }
}

}  // namespace
