// Court geometry in 1/100 pixel: x along the court (centre line at 25,600),
// z into the depth. Side 0 plays the left half, side 1 its mirror image.
#pragma once

#include <cstdint>

namespace qx {

constexpr int32_t kCourtLength = 51200;  // x from 0 to 51,200
constexpr int32_t kCourtCentreX = 25600;
constexpr int32_t kCourtDepth = 11200;   // z from 0 to 11,200
constexpr int32_t kSideLineFar = 2200;   // z of the far side line
constexpr int32_t kSideLineNear = 9200;  // z of the near side line

// x of the left half's slanted end line at depth z; the right half's is 51,200 minus it.
constexpr int32_t EndLineX(int32_t z) {
  return (z - 2200) * 10 / 33 + 7400;
}

// An object is off the court beyond either end.
constexpr bool OffCourt(int32_t x) {
  return x < 0 || x > kCourtLength;
}

}  // namespace qx
