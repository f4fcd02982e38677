/*
 * Checks the qx integer helpers: stepping a value toward zero or a target without overflow,
 * clamping with bounds given in either order, percent scaling that wraps like a 32-bit multiply,
 * and how a random draw changes the shared RandSeed. Each table test copies the case's start value
 * into a local, passes it by reference, then checks both the returned flag and the new value.
 */
#include "data/int_math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "data/random.h"

namespace {

// StepTowardZero uses only the size of step, not its sign, and returns true once v reaches 0. A
// step larger than |v| lands on 0, so -3 by 5 ends at 0, not 2. Even INT_MIN works as a step,
// though its size has no positive int32.
TEST(StepTowardTest, StepTowardZero) {
  struct Case {
    int32_t v, step, v_after;
    bool done;
  };
  const Case cases[] = {
      {0, 5, 0, true},
      {-3, 5, 0, true},
      {7, -2, 5, false},
      {7, 2, 5, false},
      {-7, -2, -5, false},
      {2, 2, 0, true},
      {5, INT_MIN, 0, true},
      {INT_MIN, INT_MIN, 0, true},
      {INT_MIN, 1, INT_MIN + 1, false},
      {INT_MAX, -1, INT_MAX - 1, false},
  };
  for (const Case& c : cases) {
    int32_t v = c.v;
    EXPECT_EQ(qx::StepTowardZero(v, c.step), c.done) << c.v << " by " << c.step;
    EXPECT_EQ(v, c.v_after) << c.v << " by " << c.step;
  }
}

// Unlike StepTowardZero, the sign of step matters here. A step that points away from the target,
// or a step of 0, leaves v alone and returns false.
TEST(StepTowardTest, IncToward) {
  struct Case {
    int32_t v, target, step, v_after;
    bool done;
  };
  const Case cases[] = {
      {7, 8, 1, 8, true},
      {8, 8, 1, 8, true},  // called again at the target
      {0, 10, 3, 3, false},
      {9, 10, 3, 10, true},   // passing the target lands on it
      {10, 0, -4, 6, false},  // a negative step counts down
      {10, 0, 3, 10, false},  // target the other way: unchanged
      {0, 10, -3, 0, false},
      {3, 5, 0, 3, false},                             // step 0 never moves
      {INT_MAX - 1, INT_MAX, INT_MAX, INT_MAX, true},  // no overflow past the range
      {INT_MIN + 1, INT_MIN, INT_MIN, INT_MIN, true},
  };
  for (const Case& c : cases) {
    int32_t v = c.v;
    const bool done = qx::IncToward(v, c.target, c.step);
    EXPECT_EQ(done, c.done) << c.v << "->" << c.target << " by " << c.step;
    EXPECT_EQ(v, c.v_after) << c.v << "->" << c.target << " by " << c.step;
  }
}

// Toward uses only the size of step and moves in the target's direction. For example, 2 by 4
// toward -3 goes down to -2. A step that would pass the target, or overflow, stops on it.
TEST(StepTowardTest, TowardStopsOnTheTargetFromEitherSide) {
  struct Case {
    int32_t v, target, step, v_after;
  };
  const Case cases[] = {
      {0, 60, 1, 1},
      {59, 60, 5, 60},
      {60, 60, 1, 60},
      {5, 0, 1, 4},
      {2, -3, 4, -2},
      {-1, 0, 3, 0},
      {INT_MAX - 1, INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN + 1, INT_MIN, INT_MAX, INT_MIN},
  };
  for (const Case& c : cases) {
    int32_t v = c.v;
    qx::Toward(v, c.target, c.step);
    EXPECT_EQ(v, c.v_after) << c.v << "->" << c.target << " by " << c.step;
  }
}

TEST(ArithmeticTest, ClampAndPercent) {
  // The bounds may come in either order: (12, 10, 0) gives 10, and (INT_MIN, INT_MAX, -1) clamps
  // up to -1.
  EXPECT_EQ(qx::ClampInt(5, 10, 0), 5);
  EXPECT_EQ(qx::ClampInt(12, 10, 0), 10);
  EXPECT_EQ(qx::ClampInt(-3, 0, 10), 0);
  EXPECT_EQ(qx::ClampInt(INT_MIN, INT_MAX, -1), -1);

  struct Percent {
    int32_t v, percent, result;
  };
  // The result is v * percent / 100, cut toward zero: 7 * 150 = 1050 gives 10. INT_MIN * -1 wraps
  // back to INT_MIN, so that case gives INT_MIN / 100.
  const Percent percents[] = {
      {200, 50, 100},
      {-7, 50, -3},  // toward zero
      {7, 150, 10},
      {INT_MAX, 100, INT_MAX},
      // The product wraps at 32 bits, as a 32-bit multiply does:
      // 100000 * 50000 = 5e9 -> 705032704 -> 7050327.
      {100000, 50000, 7050327},
      {INT_MIN, -1, INT_MIN / 100},
  };
  for (const Percent& p : percents) {
    EXPECT_EQ(qx::ApplyPercent(p.v, p.percent), p.result) << p.v << " x " << p.percent << "%";
  }
}

TEST(ArithmeticTest, RandomChanceDrawsOneNumber) {
  // RandSeed is global, so it is reset here to make the draws predictable. Each RandomChance call
  // advances it once: from 0 to 1, then from 1 to 134775814.
  qx::RandSeed = 0;
  EXPECT_FALSE(qx::RandomChance(0));  // draws 0: 0 > 0 is false
  EXPECT_EQ(qx::RandSeed, 1u);
  EXPECT_TRUE(qx::RandomChance(100));
  EXPECT_EQ(qx::RandSeed, 134775814u);
}

}  // namespace
