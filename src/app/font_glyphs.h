// The bitmap font as the message captions draw their cells (the options
// screen's help line).
#pragma once

#include "data/glyph_drawer.h"
#include "graphics/font_draw.h"

namespace qx {

class TFontGlyphs final : public TGlyphDrawer {
 public:
  explicit TFontGlyphs(TFontDraw& Font) : font_(Font) {}
  void DrawGlyph(std::int32_t X, std::int32_t Y, std::int32_t Layer, std::uint16_t Glyph,
                 std::uint8_t Variant, std::uint8_t Alpha, std::uint32_t Colour) override {
    font_.DrawGlyph(X, Y, Layer, Glyph, Variant, Alpha, static_cast<int32_t>(Colour));
  }

 private:
  TFontDraw& font_;
};

}  // namespace qx
