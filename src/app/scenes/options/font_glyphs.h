// The bitmap font as the message captions draw their cells (the options
// screen's help line).
#pragma once

#include "data/glyph_drawer.h"
#include "graphics/font_draw.h"

namespace qx {

class TFontGlyphs final : public TGlyphDrawer {
 public:
  explicit TFontGlyphs(TFontDraw& font) : font_(font) {}
  void DrawGlyph(std::int32_t x, std::int32_t y, std::int32_t layer, std::uint16_t glyph,
                 std::uint8_t variant, std::uint8_t alpha, std::uint32_t colour) override {
    font_.DrawGlyph(x, y, layer, glyph, variant, alpha, static_cast<int32_t>(colour));
  }

 private:
  TFontDraw& font_;
};

}  // namespace qx
