// A rectangle in pixels, edges as the blitter sees them: left and top inside,
// right and bottom one past the last pixel.
#pragma once

#include <cstdint>

namespace qx {

struct TDrawRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool IsZero() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
  // The part inside (0, 0, W, H); its width or height may then be 0 or below.
  TDrawRect ClippedTo(int32_t w, int32_t h) const {
    return TDrawRect{Left < 0 ? 0 : Left, Top < 0 ? 0 : Top, Right > w ? w : Right,
                     Bottom > h ? h : Bottom};
  }
  bool operator==(const TDrawRect&) const = default;
};

}  // namespace qx
