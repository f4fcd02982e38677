/*
 * Stores the camera's limits, flags and step, and moves ScrollX toward x/100 clamped into [256,
 * Limit-256] minus 256, by at most MaxStep pixels per call.
 */
#include "match/camera.h"

#include "data/int_math.h"

namespace qx {

void TCamera::Setup(int32_t limit, int32_t extent, uint8_t a, uint8_t b, uint8_t c,
                    int32_t max_step) {
  Limit = limit;
  Extent = extent;
  FlagC = a;
  FlagA = b;
  FlagB = c;
  MaxStep = max_step;
}

void TCamera::FollowTarget(int32_t x) {
  const int32_t target = ClampInt(x / 100, 256, Limit - 256) - 256;
  ScrollX = ClampInt(target, ScrollX - MaxStep, ScrollX + MaxStep);
  ScrollY = 0;
}

}  // namespace qx
