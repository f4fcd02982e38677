/*
 * Turns two-byte character text into glyph numbers of one font texture, and draws text, single
 * glyphs and decimal numbers as 8-pixel-wide cells through the TAlpha32VEK drawer. The constructor
 * loads the font texture that every draw uses. A small ring of floating numbers is filled by
 * AddNumber, aged by StepNumbers and drawn by DrawNumbers, which a caller would run once each per
 * frame; ClearNumbers empties it.
 */
#include "graphics/font_draw.h"

#include <algorithm>
#include <string>

#include "graphics/alpha32_vek.h"

namespace qx {

namespace {

// Second byte after lead byte 0x81 -> glyph.
struct Symbol {
  uint8_t second;
  uint16_t glyph;
};
constexpr Symbol kSymbols[] = {
    {0x5B, 11}, {0x7C, 12}, {0x49, 13}, {0x48, 14}, {0x95, 15}, {0x41, 16}, {0x42, 17},
    {0x63, 18}, {0x45, 19}, {0x43, 20}, {0x44, 21}, {0x5E, 22}, {0x46, 23}, {0x69, 24},
    {0x6A, 25}, {0x75, 26}, {0x76, 27}, {0x9A, 28}, {0x99, 29}, {0x83, 30}, {0x84, 31},
    {0x93, 32}, {0xAA, 33}, {0xAB, 34}, {0xA9, 35}, {0xA8, 36}, {0x97, 37}, {0x51, 0},
};

constexpr size_t kTextBuffer = 256;  // texts are at most 255 bytes
// Caps both the byte pairs read and the glyphs made.
constexpr size_t kMaxGlyphs = 128;
constexpr int32_t kMaxDigits = 10;

// Digits of |value|, least significant first: with `digits` 0 as many as it
// has, else exactly `digits` (missing high ones 0), never more than 10.
struct DigitList {
  std::array<uint8_t, kMaxDigits> Digit{};
  int32_t Count = 0;
};

// Example: 507 with digits 0 gives 7, 0, 5 (Count 3); with digits 5 it gives 7, 0, 5, 0, 0.
DigitList DigitsOf(int64_t value, int32_t digits) {
  const int64_t v = value < 0 ? -value : value;
  DigitList out;
  int64_t power = 1;
  const int32_t n = std::min(digits, kMaxDigits);
  for (int32_t i = 0; i < kMaxDigits; ++i, power *= 10) {
    // A value of 0 with digits 0 stops at once with Count 0, so callers draw a lone zero
    // themselves.
    if (n == 0 && v / power == 0)
      break;
    if (n > 0 && i >= n)
      break;
    out.Digit[out.Count++] = static_cast<uint8_t>((v / power) % 10);
  }
  return out;
}

}  // namespace

TFontDraw::TFontDraw(TAlpha32VEK& drawer, std::string_view data_dir) : drawer_(drawer) {
  drawer_.LoadTexture(font_, std::string(data_dir) + "bmp\\font.png");
}

TGlyphs TFontDraw::TextToGlyphs(std::string_view text) {
  // A text longer than the buffer is cut, never read or written past it.
  std::array<uint8_t, kTextBuffer> buffer{};
  // One byte is always left zero, so the walk always meets a terminating zero.
  const size_t length = std::min(text.size(), kTextBuffer - 1);
  std::copy_n(text.begin(), length, buffer.begin());
  TGlyphs glyphs;
  bool skip_next = false;
  // Every character is taken as a byte pair at an even offset; a single byte is never looked at
  // alone.
  for (size_t pair = 0; pair < kMaxGlyphs && glyphs.size() < kMaxGlyphs; ++pair) {
    const size_t at = pair * 2;
    if (at + 1 >= kTextBuffer)
      break;
    const uint8_t lead = buffer[at];
    const uint8_t second = buffer[at + 1];
    // The pair after a full-width space is dropped; a zero lead there still ends the text.
    if (skip_next) {
      skip_next = false;
      if (lead == 0)
        break;
      continue;
    }
    if (lead == 0x82) {
      if (second >= 0x4F && second <= 0x58) {
        // Example: second byte 0x52 gives glyph 0x52 - 0x4F + 1 = 4.
        glyphs.push_back({static_cast<uint16_t>(second - 0x4F + 1), 0});
      } else if (second >= 0x60 && second <= 0x79) {
        glyphs.push_back({static_cast<uint16_t>(second - 0x60 + 42), 0});
      } else if (second >= 0x81 && second <= 0x9A) {
        // Only this range gets Offset 1, which DrawText adds to the cell's y, drawing it one pixel
        // lower.
        glyphs.push_back({static_cast<uint16_t>(second - 0x81 + 68), 1});
      } else if (second >= 0x9F && second <= 0xF1) {
        glyphs.push_back({static_cast<uint16_t>(second - 0x9F + 105), 0});
      }
    } else if (lead == 0x81) {
      if (second == 0x40) {
        // Full-width space: a blank that also swallows the next character.
        glyphs.push_back({0, 0});
        skip_next = true;
        continue;
      }
      // A second byte not in the table adds no glyph, but the walk goes on.
      for (const Symbol& s : kSymbols) {
        if (s.second == second) {
          glyphs.push_back({s.glyph, 0});
          break;
        }
      }
    } else if (lead == 0x83) {
      // Katakana point past the hiragana into cells the font does not hold for
      // them; the blitter refuses cells outside the image.
      if (second >= 0x40 && second <= 0x94) {
        glyphs.push_back({static_cast<uint16_t>(second - 0x40 + 168), 0});
      }
    } else if (lead == 0x8D && second == 0xC4) {
      glyphs.push_back({273, 0});
    } else {
      break;  // any other byte, the terminating zero included, ends the text
    }
  }
  return glyphs;
}

void TFontDraw::Cell(float x, float y, int32_t layer, uint16_t glyph, uint8_t variant,
                     uint8_t alpha, int32_t colour) {
  drawer_.DrawQuadAt(font_, CellX(glyph), CellY(glyph, variant), kCellW, kCellH, x, y, layer, alpha,
                     colour, 0, 0, false, 1.0f, 1.0f, 0);
}

void TFontDraw::DrawText(int32_t x, int32_t y, int32_t layer, std::string_view text,
                         uint8_t variant, bool right_to_left, uint8_t alpha, int32_t colour) {
  const TGlyphs glyphs = TextToGlyphs(text);
  const int32_t n = static_cast<int32_t>(glyphs.size());
  for (int32_t i = 0; i < n; ++i) {
    // Right to left, the last glyph sits at x and each earlier one 8 pixels further left, so the
    // text ends at x.
    const TGlyph& g = right_to_left ? glyphs[n - 1 - i] : glyphs[i];
    const int32_t cell_x = right_to_left ? x - 8 * i : x + 8 * i;
    Cell(static_cast<float>(cell_x), static_cast<float>(y - 4 + g.Offset), layer, g.Number, variant,
         alpha, colour);
  }
}

void TFontDraw::DrawGlyph(int32_t x, int32_t y, int32_t layer, uint16_t glyph, uint8_t variant,
                          uint8_t alpha, int32_t colour) {
  Cell(static_cast<float>(x), static_cast<float>(y - 4), layer, glyph, variant, alpha, colour);
}

void TFontDraw::DrawNumber(int32_t x, int32_t y, int32_t layer, int32_t value, int32_t digits,
                           uint8_t variant, bool right_aligned, uint8_t alpha, int32_t colour) {
  const float cell_y = static_cast<float>(y - 4);
  // DigitsOf would give no digits here, so glyph 1 (digit 0 plus one) is drawn alone.
  if (value == 0 && digits <= 0) {
    Cell(static_cast<float>(x), cell_y, layer, 1, variant, alpha, colour);
    return;
  }
  // 64-bit so that the most negative value has a magnitude.
  const DigitList list = DigitsOf(value, std::max(digits, 0));
  const int32_t n = list.Count;
  for (int32_t i = 0; i < n; ++i) {
    // Digit i counts from the least significant.
    const int32_t cell_x = right_aligned ? x - 8 * i : x + 8 * (n - 1 - i);
    Cell(static_cast<float>(cell_x), cell_y, layer, static_cast<uint16_t>(list.Digit[i] + 1),
         variant, alpha, colour);
  }
  if (value < 0) {
    // The minus sign (glyph 11) goes one cell left of the highest digit in either alignment.
    const int32_t cell_x = right_aligned ? x - 8 * n : x - 8;
    Cell(static_cast<float>(cell_x), cell_y, layer, 11, variant, alpha, colour);
  }
}

void TFontDraw::ClearNumbers() {
  next_ = 0;
  numbers_.fill(TFloatNumber{});
}

void TFontDraw::AddNumber(int32_t x, int32_t y, int32_t z, int32_t value, uint8_t kind) {
  if (value <= 0)
    return;
  // The ring overwrites its oldest entry once all kNumbers are in use.
  TFloatNumber& e = numbers_[next_];
  e.Age = 1;
  e.Value = value;
  e.Kind = kind;
  e.Rise = 0;
  // Example: value 57 at x 12800 gives X = 128 - 4 = 124.
  const int32_t shift = value < 10 ? 0 : value < 100 ? 4 : 8;  // centres 1, 2 or 3 digits
  e.X = x / 100 - shift;
  // Positions come in hundredths of a pixel; height z lifts the number, and y is flipped against
  // 224.
  e.Y = 224 - y / 100 - z / 100;
  next_ = (next_ + 1) % kNumbers;
}

void TFontDraw::StepNumbers() {
  for (size_t i = 0; i < numbers_.size(); ++i) {
    TFloatNumber& e = numbers_[i];
    if (e.Age <= 0)
      continue;
    ++e.Age;
    // Only the four hidden entries rise; the shown numbers stay in place.
    if (i >= kNumbers)
      ++e.Rise;
    // An entry starts at Age 1 and is freed once it passes 52, so it lives 52 steps.
    if (e.Age > 52)
      e.Age = 0;
  }
}

void TFontDraw::DrawNumbers(int32_t scroll_x, int32_t scroll_y) {
  scroll_x_ = scroll_x;
  scroll_y_ = scroll_y;
  // Only the first kNumbers entries are drawn.
  for (int i = 0; i < kNumbers; ++i) {
    const TFloatNumber& e = numbers_[i];
    if (e.Age <= 0)
      continue;
    // Layer 1000000 - Age puts younger numbers in front.
    const int32_t layer = 1000000 - e.Age;  // younger numbers on top
    uint8_t variant = 4;
    int32_t alpha = 255;
    if (e.Kind == 0) {
      variant = 1;
      if (e.Age > 20)
        alpha = std::clamp(256 - (e.Age - 20) * 8, 0, 255);
    }
    const DigitList digits = DigitsOf(e.Value, 0);
    const int32_t n = digits.Count;
    for (int32_t j = 0; j < n; ++j) {
      // Digits are drawn most significant first, starting at X.
      const uint16_t glyph = static_cast<uint16_t>(digits.Digit[n - 1 - j] + 1);
      const float cx = static_cast<float>(e.X + 8 * j - scroll_x_);
      const float cy = static_cast<float>(e.Y - e.Rise / 16 - 4 + scroll_y_);
      drawer_.DrawQuad(font_, CellX(glyph), CellY(glyph, variant), kCellW, kCellH, cx, cy, layer,
                       static_cast<uint8_t>(alpha), 0xFFFFFF, 0, 0, false, 1.0f, 1.0f, 0);
    }
  }
}

}  // namespace qx
