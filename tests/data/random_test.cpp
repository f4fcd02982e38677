/*
 * Tests the shared generator in qx: a fixed run of seeds and values from seed 0, the range of
 * results for one bound, and that clock seeding replaces a zero seed.
 */
#include "data/random.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomTest, FollowsTheSharedGeneratorExactly) {
  struct Step {
    int32_t n;
    uint32_t seed_after;
    int32_t value;
  };
  // Each step: seed * 134775813 + 1, then the upper half of seed * n.
  const Step steps[] = {
      {100, 1u, 0},           {100, 134775814u, 3},
      {0, 3698175007u, 0},  // Random(0) is 0 and still advances
      {7, 870078620u, 1},     {2147483647, 1172187917u, 586093958},
      {100, 2884733762u, 67},
  };
  // Starting at seed 0 fixes every later seed and value in the table, because each Random call
  // both returns a value and stores the next seed.
  qx::RandSeed = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(qx::Random(s.n), s.value) << "n=" << s.n;
    EXPECT_EQ(qx::RandSeed, s.seed_after) << "n=" << s.n;
  }
}

TEST(RandomTest, ValuesStayBelowN) {
  qx::RandSeed = 0xDEADBEEF;
  for (int i = 0; i < 10000; ++i) {
    const int32_t v = qx::Random(101);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 100);
  }
}

TEST(RandomTest, ClockSeedingSetsTheSeed) {
  qx::RandSeed = 0;
  qx::RandomizeFromClock();
  const uint32_t first = qx::RandSeed;
  // Only a nonzero seed is checked, since the clock reading changes from run to run.
  EXPECT_NE(first, 0u);
}

}  // namespace
