// The narrow seam through which message captions draw font cells; the
// bitmap-font renderer of the graphics layer implements it.
#pragma once

#include <cstdint>

namespace qx {

class TGlyphDrawer {
 public:
  virtual ~TGlyphDrawer() = default;
  // Queues one 8 x 12 font cell with its top-left at (x, y - 4), logical pixels.
  virtual void DrawGlyph(std::int32_t x, std::int32_t y, std::int32_t layer, std::uint16_t glyph,
                         std::uint8_t variant, std::uint8_t alpha, std::uint32_t colour) = 0;
};

}  // namespace qx
