// The round-trip measurement on its own: which echoes count as round trips, the
// arithmetic that no stamp can overflow, and the end of a series that goes again
// until the member answers it. The thread that sends its pings is tested in
// key_send_thread_test.cpp.
#include "online/transport/round_trip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace qx {
namespace {

constexpr uint32_t kMeasuredSlot = 2;
constexpr uint32_t kOtherSlot = 1;
constexpr int64_t kTicksPerSecond = 1'000'000;
constexpr int64_t kEchoDelayTicks = 10'000;  // 10 ms
constexpr int64_t kSeriesStart = 5 * kTicksPerSecond;
constexpr int64_t kReceivedAt = kSeriesStart + kEchoDelayTicks;

// An echo carries back whatever stamp the member put in it: only one of a ping of this series
// is a round trip, and no stamp makes the arithmetic overflow.
TEST(RoundTrip, AnEchoFromTheFutureOrOlderThanTheSeriesCountsAsLost) {
  struct Case {
    const char* What;
    uint64_t Stamp;
    bool Sample;
  };
  const Case cases[] = {
      {"the top bit alone", uint64_t{1} << 63, false},
      {"every bit", UINT64_MAX, false},
      {"one tick in the future", kReceivedAt + 1, false},
      {"one tick before the series", kSeriesStart - 1, false},
      {"zero", 0, false},
      {"the series' first ping", kSeriesStart, true},
      {"received at once", kReceivedAt, true},
  };
  for (const Case& c : cases) {
    TRoundTrip rt;
    rt.Aim(kMeasuredSlot);
    EXPECT_EQ(rt.BeginSeries(kSeriesStart), kMeasuredSlot);
    rt.TakeEcho(kMeasuredSlot, c.Stamp, kReceivedAt, kTicksPerSecond);
    const TRoundTrip::TStats stats = rt.Stats();
    EXPECT_EQ(stats.Count, c.Sample ? 1 : 0) << c.What;
    EXPECT_GE(stats.Max, 0) << c.What;
    EXPECT_LE(stats.Max, TRoundTrip::kMaxRttMs) << c.What;
  }
}

TEST(RoundTrip, OnlyTheTargetsEchoesDuringItsSeriesAreAveraged) {
  TRoundTrip rt;
  rt.Aim(kMeasuredSlot);
  rt.TakeEcho(kMeasuredSlot, kSeriesStart, kReceivedAt, kTicksPerSecond);  // no series yet
  rt.BeginSeries(kSeriesStart);
  rt.TakeEcho(kOtherSlot, kSeriesStart, kReceivedAt, kTicksPerSecond);     // another member
  rt.TakeEcho(kMeasuredSlot, kSeriesStart, kReceivedAt, 0);                // no clock rate
  rt.TakeEcho(kMeasuredSlot, kSeriesStart, kReceivedAt, kTicksPerSecond);  // 10 ms
  rt.TakeEcho(kMeasuredSlot, kSeriesStart, kReceivedAt + 2 * kEchoDelayTicks,
              kTicksPerSecond);  // 30 ms
  EXPECT_EQ(rt.EndSeries(), std::optional<int64_t>(20));
  const TRoundTrip::TStats stats = rt.Stats();
  EXPECT_EQ(stats.Count, 2);
  EXPECT_EQ(stats.Min, 10);
  EXPECT_EQ(stats.Max, 30);
  rt.TakeEcho(kMeasuredSlot, kSeriesStart, kReceivedAt, kTicksPerSecond);  // after the end
  EXPECT_EQ(rt.Stats().Count, 2);
}

TEST(RoundTrip, TheEndGoesAgainUntilTheTargetAnswersIt) {
  TRoundTrip rt;
  rt.Aim(kMeasuredSlot);
  EXPECT_EQ(rt.EndToResend(), std::nullopt) << "nothing awaited";
  rt.BeginSeries(kSeriesStart);
  EXPECT_EQ(rt.EndSeries(), std::optional<int64_t>(TRoundTrip::kNoEchoRttMs));
  for (int round = 0; round < 2; ++round) {
    for (int call = 1; call < TRoundTrip::kEndResendCalls; ++call) {
      ASSERT_EQ(rt.EndToResend(), std::nullopt) << round << "/" << call;
    }
    EXPECT_EQ(rt.EndToResend(), std::optional<uint32_t>(kMeasuredSlot)) << round;
  }
  EXPECT_FALSE(rt.TakeEndAnswer(kOtherSlot));
  EXPECT_TRUE(rt.TakeEndAnswer(kMeasuredSlot));
  EXPECT_FALSE(rt.TakeEndAnswer(kMeasuredSlot)) << "answered once";
  for (int call = 0; call <= TRoundTrip::kEndResendCalls; ++call) {
    ASSERT_EQ(rt.EndToResend(), std::nullopt) << call;
  }
}

}  // namespace
}  // namespace qx
