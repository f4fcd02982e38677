/*
 * Tests TProcCounter, a set of indexed timers that read a platform::ManualClock. The clock's
 * constructor argument is ticks per second, and time moves only when the test advances it. Start
 * then Lap times one lap, and Stop measures from the last Start. Laps are averaged over windows of
 * 64, and the longest lap of the current window is kept.
 */
#include "data/proc_counter.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"

namespace {

// One timed lap of `ticks` on counter i.
void TimeLap(qx::TProcCounter& counter, platform::ManualClock& clock, int32_t i, int64_t ticks) {
  counter.Start(i);
  clock.Advance(ticks);
  counter.Lap(i);
}

TEST(ProcCounterTest, AveragesEverySixtyFourLaps) {
  // One tick per microsecond, so tick and microsecond figures read the same.
  platform::ManualClock clock(1'000'000);
  qx::TProcCounter counter(&clock);
  ASSERT_TRUE(counter.SetCounterNum(16));
  for (int i = 0; i < 64; ++i) {
    TimeLap(counter, clock, 3, 10);
  }
  // After exactly 64 laps the average is taken and LapCount goes back to 0.
  EXPECT_EQ(counter.AverageTicks(3), 10);
  EXPECT_EQ(counter.LapCount(3), 0);

  for (int i = 0; i < 63; ++i) {
    TimeLap(counter, clock, 3, i == 5 ? 90 : 20);
  }
  EXPECT_EQ(counter.AverageTicks(3), 10) << "63 laps keep the previous average";
  EXPECT_EQ(counter.MaxMicroseconds(3), 90);
  TimeLap(counter, clock, 3, 20);
  // (62 * 20 + 90 + 20) / 64 = 1350 / 64, which truncates to 21.
  EXPECT_EQ(counter.AverageTicks(3), (62 * 20 + 90 + 20) / 64);
  EXPECT_EQ(counter.MaxMicroseconds(3), 0) << "a new window starts";
}

TEST(ProcCounterTest, ElapsedTimeAndRounding) {
  platform::ManualClock clock(3'000'000);  // 3 ticks per microsecond
  qx::TProcCounter counter(&clock);
  counter.Start(0);
  clock.Advance(4500);
  counter.Stop(0);
  EXPECT_EQ(counter.ElapsedMicroseconds(0), 1500);
  clock.Advance(2);
  // A second Stop still measures from Start: 4502 ticks at 3 per microsecond is 1500.67.
  counter.Stop(0);
  EXPECT_EQ(counter.ElapsedMicroseconds(0), 1501);  // 1500.67 rounds up
  counter.Restart(0);
  EXPECT_EQ(counter.ElapsedMicroseconds(0), 0);
}

TEST(ProcCounterTest, BadIndexesAndCountsAreRefused) {
  platform::ManualClock clock;
  qx::TProcCounter counter(&clock);
  EXPECT_EQ(counter.CounterNum(), 1);
  EXPECT_TRUE(counter.Available());
  // The default counter count is 1, so indexes 1, -1 and 7 are out of range. These calls do
  // nothing, and the queries return -1.
  counter.Start(1);
  counter.Lap(-1);
  counter.Stop(7);
  EXPECT_EQ(counter.MaxMicroseconds(1), -1);
  EXPECT_EQ(counter.ElapsedMicroseconds(-1), -1);
  EXPECT_EQ(counter.AverageTicks(1), -1);

  // A refused count keeps the old one and sets Message().
  EXPECT_FALSE(counter.SetCounterNum(0));
  EXPECT_EQ(platform::Cp932ToUtf8(counter.Message()), "0は指定できません。");
  EXPECT_EQ(counter.CounterNum(), 1);
}

}  // namespace
