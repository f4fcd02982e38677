// The seam through which the ball is drawn: the ball drawer of the character
// drawing code implements it over the sprite queue.
#pragma once

#include <cstdint>

namespace qx {

class TBallDrawer {
 public:
  virtual ~TBallDrawer() = default;
  // Queues the ball's shadow on the floor below it (called first each frame).
  virtual void DrawBallShadow() = 0;
  // Queues the ball's picture cell at court position x, y, z (1/100 pixel) with its spin angle.
  virtual void DrawBallSprite(int32_t x, int32_t y, int32_t spin, int32_t z) = 0;
};

}  // namespace qx
