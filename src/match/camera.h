// The camera: follows the ball's x within a view limit. The match draws the
// whole court on its 512-pixel screen, so nothing reads the scroll; it is kept
// for the scenes that set it up.
#pragma once

#include <cstdint>

namespace qx {

class TCamera {
 public:
  TCamera() { Setup(512, 240, 0, 1, 0, 2); }
  // Stores the view limit, extent, flag bytes (a into C, b into A, c into B) and the step.
  void Setup(int32_t limit, int32_t extent, uint8_t a, uint8_t b, uint8_t c, int32_t max_step);
  // Moves the scroll toward the point x (1/100 px) by at most MaxStep pixels.
  void FollowTarget(int32_t x);
  // ScrollX := 0.
  void Reset() { ScrollX = 0; }

  uint8_t FlagA = 0;
  uint8_t FlagB = 0;
  uint8_t FlagC = 0;
  int32_t Limit = 0;  // view limit, pixels
  int32_t Extent = 0;
  int32_t ScrollX = 0;  // pixels
  int32_t ScrollY = 0;
  int32_t MaxStep = 0;  // pixels per call
};

}  // namespace qx
