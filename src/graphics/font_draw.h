// Text on the game screen: full-width Shift-JIS drawn from one 8 x 12 bitmap
// font in five colour variants, and the ring of floating numbers that pop up
// when a shot hits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphics/al_texture.h"

namespace qx {

class TAlpha32VEK;

// One floating number.
struct TFloatNumber {
  int32_t Age = 0;  // frames alive; 0 = free
  int32_t Value = 0;
  int32_t X = 0;  // screen position, logical pixels
  int32_t Y = 0;
  int32_t Rise = 0;  // 1/16 pixel, subtracted from Y when drawn
  uint8_t Kind = 0;
};

// A glyph of a text: its cell number and whether it sits one pixel lower.
struct TGlyph {
  uint16_t Number = 0;
  uint8_t Offset = 0;
};

// The glyphs of one text, at most 128, kept without allocating.
struct TGlyphs {
  std::array<TGlyph, 128> Glyph{};
  size_t Count = 0;

  // A glyph past the 128th is dropped.
  void push_back(const TGlyph& g) {
    if (Count < Glyph.size())
      Glyph[Count++] = g;
  }
  size_t size() const { return Count; }
  const TGlyph* begin() const { return Glyph.data(); }
  const TGlyph* end() const { return Glyph.data() + Count; }
  const TGlyph& operator[](size_t i) const { return Glyph[i]; }
};

class TFontDraw {
 public:
  static constexpr int kCellW = 8;
  static constexpr int kCellH = 12;
  static constexpr int kCellsPerRow = 21;
  static constexpr int kVariantHeight = 108;
  static constexpr int kNumbers = 32;

  // Loads DataDir + "bmp\font.png" (keyed by the first pixel of alpha 0).
  TFontDraw(TAlpha32VEK& drawer, std::string_view data_dir);

  // Text, at most 255 bytes and 128 glyphs; cells from (X, Y - 4), 8 pixels apart.
  // RightToLeft: the last glyph at X, the others leftwards.
  void DrawText(int32_t x, int32_t y, int32_t layer, std::string_view text, uint8_t variant,
                bool right_to_left, uint8_t alpha, int32_t colour);
  // One cell, top-left at (X, Y - 4).
  void DrawGlyph(int32_t x, int32_t y, int32_t layer, uint16_t glyph, uint8_t variant,
                 uint8_t alpha, int32_t colour);
  // A decimal number; Digits 0: as many as it has, else exactly Digits (at most 10).
  void DrawNumber(int32_t x, int32_t y, int32_t layer, int32_t value, int32_t digits,
                  uint8_t variant, bool right_aligned, uint8_t alpha, int32_t colour);

  // Floating numbers of the match.
  void ClearNumbers();
  // Court position in 1/100 pixel; values of 0 or below are ignored.
  void AddNumber(int32_t x, int32_t y, int32_t z, int32_t value, uint8_t kind);
  void StepNumbers();
  void DrawNumbers(int32_t scroll_x, int32_t scroll_y);

  // The glyphs a text gives (the same rules DrawText draws by).
  static TGlyphs TextToGlyphs(std::string_view text);
  // Top-left corner of a glyph's cell in the font image.
  static int32_t CellX(uint16_t glyph) { return kCellW * (glyph % kCellsPerRow); }
  static int32_t CellY(uint16_t glyph, uint8_t variant) {
    return kCellH * (glyph / kCellsPerRow) + kVariantHeight * variant;
  }

  const TALTexture& Font() const { return font_; }
  const TFloatNumber& Number(int i) const { return numbers_[i]; }

 private:
  void Cell(float x, float y, int32_t layer, uint16_t glyph, uint8_t variant, uint8_t alpha,
            int32_t colour);

  TAlpha32VEK& drawer_;
  TALTexture font_;
  int32_t next_ = 0;
  // The 32 shown numbers, then four more that are cleared with them and never shown.
  std::array<TFloatNumber, kNumbers + 4> numbers_{};
  int32_t scroll_x_ = 0;
  int32_t scroll_y_ = 0;
};

}  // namespace qx
