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
constexpr size_t kMaxGlyphs = 128;
constexpr int32_t kMaxDigits = 10;

// Digits of |value|, least significant first: with `digits` 0 as many as it
// has, else exactly `digits` (missing high ones 0), never more than 10.
struct DigitList {
  std::array<uint8_t, kMaxDigits> Digit{};
  int32_t Count = 0;
};

DigitList DigitsOf(int64_t value, int32_t digits) {
  const int64_t v = value < 0 ? -value : value;
  DigitList out;
  int64_t power = 1;
  const int32_t n = std::min(digits, kMaxDigits);
  for (int32_t i = 0; i < kMaxDigits; ++i, power *= 10) {
    if (n == 0 && v / power == 0)
      break;
    if (n > 0 && i >= n)
      break;
    out.Digit[out.Count++] = static_cast<uint8_t>((v / power) % 10);
  }
  return out;
}

}  // namespace

TFontDraw::TFontDraw(TAlpha32VEK& Drawer, std::string_view DataDir) : drawer_(Drawer) {
  drawer_.LoadTexture(font_, std::string(DataDir) + "bmp\\font.png");
}

TGlyphs TFontDraw::TextToGlyphs(std::string_view Text) {
  // A text longer than the buffer is cut, never read or written past it.
  std::array<uint8_t, kTextBuffer> buffer{};
  const size_t length = std::min(Text.size(), kTextBuffer - 1);
  std::copy_n(Text.begin(), length, buffer.begin());
  TGlyphs glyphs;
  bool skip_next = false;
  for (size_t pair = 0; pair < kMaxGlyphs && glyphs.size() < kMaxGlyphs; ++pair) {
    const size_t at = pair * 2;
    if (at + 1 >= kTextBuffer)
      break;
    const uint8_t lead = buffer[at];
    const uint8_t second = buffer[at + 1];
    if (skip_next) {
      skip_next = false;
      if (lead == 0)
        break;
      continue;
    }
    if (lead == 0x82) {
      if (second >= 0x4F && second <= 0x58) {
        glyphs.push_back({static_cast<uint16_t>(second - 0x4F + 1), 0});
      } else if (second >= 0x60 && second <= 0x79) {
        glyphs.push_back({static_cast<uint16_t>(second - 0x60 + 42), 0});
      } else if (second >= 0x81 && second <= 0x9A) {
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

void TFontDraw::Cell(float X, float Y, int32_t Layer, uint16_t Glyph, uint8_t Variant,
                     uint8_t Alpha, int32_t Colour) {
  drawer_.DrawQuadAt(font_, CellX(Glyph), CellY(Glyph, Variant), kCellW, kCellH, X, Y, Layer, Alpha,
                     Colour, 0, 0, false, 1.0f, 1.0f, 0);
}

void TFontDraw::DrawText(int32_t X, int32_t Y, int32_t Layer, std::string_view Text,
                         uint8_t Variant, bool RightToLeft, uint8_t Alpha, int32_t Colour) {
  const TGlyphs glyphs = TextToGlyphs(Text);
  const int32_t n = static_cast<int32_t>(glyphs.size());
  for (int32_t i = 0; i < n; ++i) {
    const TGlyph& g = RightToLeft ? glyphs[n - 1 - i] : glyphs[i];
    const int32_t x = RightToLeft ? X - 8 * i : X + 8 * i;
    Cell(static_cast<float>(x), static_cast<float>(Y - 4 + g.Offset), Layer, g.Number, Variant,
         Alpha, Colour);
  }
}

void TFontDraw::DrawGlyph(int32_t X, int32_t Y, int32_t Layer, uint16_t Glyph, uint8_t Variant,
                          uint8_t Alpha, int32_t Colour) {
  Cell(static_cast<float>(X), static_cast<float>(Y - 4), Layer, Glyph, Variant, Alpha, Colour);
}

void TFontDraw::DrawNumber(int32_t X, int32_t Y, int32_t Layer, int32_t Value, int32_t Digits,
                           uint8_t Variant, bool RightAligned, uint8_t Alpha, int32_t Colour) {
  const float y = static_cast<float>(Y - 4);
  if (Value == 0 && Digits <= 0) {
    Cell(static_cast<float>(X), y, Layer, 1, Variant, Alpha, Colour);
    return;
  }
  // 64-bit so that the most negative value has a magnitude.
  const DigitList digits = DigitsOf(Value, std::max(Digits, 0));
  const int32_t n = digits.Count;
  for (int32_t i = 0; i < n; ++i) {
    // Digit i counts from the least significant.
    const int32_t x = RightAligned ? X - 8 * i : X + 8 * (n - 1 - i);
    Cell(static_cast<float>(x), y, Layer, static_cast<uint16_t>(digits.Digit[i] + 1), Variant,
         Alpha, Colour);
  }
  if (Value < 0) {
    const int32_t x = RightAligned ? X - 8 * n : X - 8;
    Cell(static_cast<float>(x), y, Layer, 11, Variant, Alpha, Colour);
  }
}

void TFontDraw::ClearNumbers() {
  next_ = 0;
  numbers_.fill(TFloatNumber{});
}

void TFontDraw::AddNumber(int32_t X, int32_t Y, int32_t Z, int32_t Value, uint8_t Kind) {
  if (Value <= 0)
    return;
  TFloatNumber& e = numbers_[next_];
  e.Age = 1;
  e.Value = Value;
  e.Kind = Kind;
  e.Rise = 0;
  const int32_t shift = Value < 10 ? 0 : Value < 100 ? 4 : 8;  // centres 1, 2 or 3 digits
  e.X = X / 100 - shift;
  e.Y = 224 - Y / 100 - Z / 100;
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
    if (e.Age > 52)
      e.Age = 0;
  }
}

void TFontDraw::DrawNumbers(int32_t ScrollX, int32_t ScrollY) {
  scroll_x_ = ScrollX;
  scroll_y_ = ScrollY;
  for (int i = 0; i < kNumbers; ++i) {
    const TFloatNumber& e = numbers_[i];
    if (e.Age <= 0)
      continue;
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
      const uint16_t glyph = static_cast<uint16_t>(digits.Digit[n - 1 - j] + 1);
      const float cx = static_cast<float>(e.X + 8 * j - scroll_x_);
      const float cy = static_cast<float>(e.Y - e.Rise / 16 - 4 + scroll_y_);
      drawer_.DrawQuad(font_, CellX(glyph), CellY(glyph, variant), kCellW, kCellH, cx, cy, layer,
                       static_cast<uint8_t>(alpha), 0xFFFFFF, 0, 0, false, 1.0f, 1.0f, 0);
    }
  }
}

}  // namespace qx
