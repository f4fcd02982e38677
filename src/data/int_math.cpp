/*
 * Small saturating steps, clamps and percentages on signed 32-bit values. The stepping functions
 * and ApplyPercent widen to 64 bits before they narrow back, and RandomChance is the only one that
 * draws from the shared generator.
 */
#include "data/int_math.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "data/random.h"

namespace qx {

bool StepTowardZero(int32_t& v, int32_t step) {
  if (v == 0) {
    return true;
  }
  // The step's sign is ignored, and taking it in 64 bits keeps INT32_MIN from overflowing: v=5,
  // step=-3 gives 2; v=-2, step=7 gives 0.
  const int64_t size = std::llabs(static_cast<int64_t>(step));
  if (v > 0) {
    const int64_t next = static_cast<int64_t>(v) - size;
    v = next <= 0 ? 0 : static_cast<int32_t>(next);
  } else {
    const int64_t next = static_cast<int64_t>(v) + size;
    v = next >= 0 ? 0 : static_cast<int32_t>(next);
  }
  return v == 0;
}

bool IncToward(int32_t& v, int32_t target, int32_t step) {
  if (v == target) {
    return true;
  }
  // v + step is taken in 64 bits, so comparing it with target cannot overflow: v=8, target=10,
  // step=5 gives next=13, so v=10 and true.
  const int64_t next = static_cast<int64_t>(v) + step;
  if (step >= 1 && target > v) {
    if (next >= target) {
      v = target;
      return true;
    }
    v = static_cast<int32_t>(next);
    return false;
  }
  if (step < 0 && target < v) {
    if (next <= target) {
      v = target;
      return true;
    }
    v = static_cast<int32_t>(next);
    return false;
  }
  // Here a step is 0 or points away from target (v=3, target=1, step=2): v stays 3.
  return false;
}

void Toward(int32_t& v, int32_t target, int32_t step) {
  if (v < target) {
    // min/max stop v on target (v=9, target=10, step=4 gives 10); the step is meant to be
    // nonnegative.
    v = static_cast<int32_t>(std::min<int64_t>(target, static_cast<int64_t>(v) + step));
  } else if (v > target) {
    v = static_cast<int32_t>(std::max<int64_t>(target, static_cast<int64_t>(v) - step));
  }
}

int32_t ClampInt(int32_t v, int32_t a, int32_t b) {
  // std::clamp needs lo <= hi, hence min/max: ClampInt(5, 10, 0) is 5.
  return std::clamp(v, std::min(a, b), std::max(a, b));
}

bool RandomChance(int32_t percent) {
  return percent > Random(100);
}

int32_t ApplyPercent(int32_t v, int32_t percent) {
  if (percent == 100) {
    return v;
  }
  // The 32-bit product wraps exactly as a 32-bit multiply would, but without
  // the undefined signed overflow.
  const int64_t product = static_cast<int64_t>(v) * static_cast<int64_t>(percent);
  const auto wrapped = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(product)));
  // Division truncates toward zero: v=-7, percent=50 gives -350/100 = -3.
  return wrapped / 100;
}

}  // namespace qx
