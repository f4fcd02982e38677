#include "data/gen_script.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

struct SymbolGlyph {
  std::uint8_t trail;  // second byte after the lead byte 0x81
  std::int16_t number;
};

// Full-width symbols of the lead byte 0x81 that the font holds.
constexpr SymbolGlyph kSymbols[] = {
    {0x5B, 11},  // ー
    {0x60, 12},  // ～
    {0x49, 13},  // ！
    {0x48, 14},  // ？
    {0x95, 15},  // ＆
    {0x41, 16},  // 、
    {0x42, 17},  // 。
    {0x63, 18},  // …
    {0x45, 19},  // ・
    {0x43, 20},  // ，
    {0x5E, 21},  // ／
    {0x46, 22},  // ：
    {0x69, 23},  // （
    {0x6A, 24},  // ）
    {0x75, 25},  // 「
    {0x76, 26},  // 」
    {0x9A, 27},  // ★
    {0x99, 28},  // ☆
    {0x83, 29},  // ＜
    {0x84, 30},  // ＞
    {0x93, 31},  // ％
    {0xAA, 32},  // ↑
    {0xAB, 33},  // ↓
    {0xA9, 34},  // ←
    {0xA8, 35},  // →
};

constexpr std::uint8_t kSjisLead81 = 0x81;
constexpr std::uint8_t kAtTrail = 0x97;          // ＠
constexpr std::uint8_t kUnderscoreTrail = 0x51;  // ＿
constexpr std::uint8_t kSpaceTrail = 0x40;       // full-width space

bool IsDigit(std::uint8_t b) {
  return b >= '0' && b <= '9';
}

// Three bytes read as decimal digits, each worth its byte - '0' whatever it
// is; a value outside 0..999 (as letters give) is -1.
std::int32_t ThreeDigits(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  // Each byte counts as byte - '0' even when it is not a digit: "042" gives 42, while "x00" gives
  // 7200 and a leading space gives a negative sum, and both of those become -1.
  const std::int32_t v = (a - '0') * 100 + (b - '0') * 10 + (c - '0');
  return v >= 0 && v <= 999 ? v : -1;
}

}  // namespace

// Maps a Shift-JIS pair to a font number by range arithmetic: lead 0x82 with trail 0x52 gives 1 +
// 3 = 4, and trail 0x61 gives 42 + 1 = 43. Lead 0x83 with trail 0x41 gives 169. 再 and the 0x81
// symbols have glyphs but are not Voiced.
TScriptGlyph ScriptGlyph(std::uint8_t lead, std::uint8_t trail) {
  if (lead == 0x82) {
    if (trail >= 0x4F && trail <= 0x58) {
      return {static_cast<std::int16_t>(1 + trail - 0x4F), true};  // ０..９
    }
    if (trail >= 0x60 && trail <= 0x79) {
      return {static_cast<std::int16_t>(42 + trail - 0x60), true};  // Ａ..Ｚ
    }
    if (trail >= 0x9F && trail <= 0xF1) {
      return {static_cast<std::int16_t>(105 + trail - 0x9F), true};  // hiragana
    }
    return {-1, false};
  }
  if (lead == 0x83 && trail >= 0x40 && trail <= 0x94) {
    return {static_cast<std::int16_t>(168 + trail - 0x40), true};  // katakana
  }
  if (lead == 0x8D && trail == 0xC4) {
    return {273, false};  // 再
  }
  if (lead == kSjisLead81) {
    for (const SymbolGlyph& s : kSymbols) {
      if (s.trail == trail) {
        return {s.number, false};
      }
    }
  }
  return {-1, false};
}

TGenScript::TGenScript(const std::vector<std::string>* source) : source_(source) {
  Reset();
}

// owned_ is declared before source_, so it is built first and owned_.get() already points at the
// moved lines; swapping the two members would read owned_ before it exists.
TGenScript::TGenScript(std::vector<std::string> owned_source)
    : owned_(std::make_unique<std::vector<std::string>>(std::move(owned_source))),
      source_(owned_.get()) {
  Reset();
}

void TGenScript::Reset() {
  LineIndex = 0;
  Pos = 0;
  GlyphCount = 0;
  Wait = 0;
  Style = 0;
  Switch = 0;
  GlyphAdded = 0;
  LineTimed = 0;
  Finished = 0;
  Voice = -1;
  Sound = -1;
  line_.fill(0);
  Glyphs.fill(0);
  Flags.fill(0);
  // An empty owned source leaves the zeroed buffer, whose first Step ends the message.
  if (OwnsSource() && !source_->empty()) {
    SetLine((*source_)[0]);
  }
}

void TGenScript::SetLine(std::string_view text) {
  line_.fill(0);
  // At most kLineBytes - 1 bytes are copied after zeroing, so the last byte stays NUL and Line()
  // always finds its end; a 600-byte line keeps its first 511.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(kLineBytes - 1));
  std::memcpy(line_.data(), text.data(), n);
}

std::string_view TGenScript::Line() const {
  return std::string_view(line_.data());
}

std::uint8_t TGenScript::ByteAt(std::int32_t offset) const {
  // Widened to 64 bits so Pos plus offset cannot overflow. Any place before the line or on the
  // final NUL reads as 0, which StepElement takes as the end.
  const std::int64_t p = static_cast<std::int64_t>(Pos) + offset;
  if (p < 0 || p >= kLineBytes - 1) {
    return 0;  // the last byte of the buffer is always the NUL
  }
  return static_cast<std::uint8_t>(line_[static_cast<std::size_t>(p)]);
}

void TGenScript::End() {
  Finished = 1;
  Voice = -1;
}

// "\b" and "\n" go on with the next line; without one the message ends.
void TGenScript::LoadNextLine() {
  if (source_ == nullptr || static_cast<std::size_t>(LineIndex) + 1 >= source_->size()) {
    End();
    return;
  }
  ++LineIndex;
  SetLine((*source_)[static_cast<std::size_t>(LineIndex)]);
  Pos = 0;
}

// The cell keeps the 0 that marks blank while the count advances, never past 256, and typing
// pauses two frames as after a glyph.
void TGenScript::PlaceEmptyCell() {
  if (GlyphCount < kGlyphCells) {
    ++GlyphCount;
  }
  Wait = 2;
}

void TGenScript::Step() {
  if (Finished != 0) {
    return;
  }
  // Sound and GlyphAdded report only the frame that set them, so they are cleared first, even on a
  // frame that only waits.
  Sound = -1;
  GlyphAdded = 0;
  if (Wait > 0) {
    --Wait;
    return;
  }
  for (;;) {
    const bool ends = StepElement();
    // Elements that return false ("#", "!", sounds, voices, full-width space) are read in the same
    // frame as what follows them.
    if (ends || Finished != 0 || GlyphCount > kGlyphCells - 1) {
      return;
    }
  }
}

bool TGenScript::StepElement() {
  const std::uint8_t b0 = ByteAt(0);
  const std::uint8_t b1 = ByteAt(1);
  // The line ends here, or inside this element: as "\e".
  if (b0 == 0 || b1 == 0) {
    End();
    return true;
  }
  switch (b0) {
    case '$':
    case '&':
    case '%':
      if (IsDigit(b1)) {
        // The digit scales by the prefix: "$2" waits 128 frames, "&3" 48, "%5" 5. A non-digit
        // second byte leaves Wait unchanged but still consumes two bytes and ends the frame.
        const std::int32_t unit = b0 == '$' ? 64 : (b0 == '&' ? 16 : 1);
        Wait = (b1 - '0') * unit;
      }
      Pos += 2;
      return true;
    case '#':
      Style = static_cast<std::int32_t>(b1) - 'A';
      Pos += 2;
      return false;
    case '!':
      if (IsDigit(b1)) {
        Flags[static_cast<std::size_t>(b1 - '0')] = 1;
      }
      Pos += 2;
      return false;
    case 'a':
      if (b1 == 's' || b1 == 'e') {
        Switch = b1 == 's' ? 1 : 0;
      }
      Pos += 2;
      return true;
    case 's':
    case 'v': {
      const std::uint8_t b2 = ByteAt(2);
      const std::uint8_t b3 = ByteAt(3);
      if (b2 == 0 || b3 == 0) {
        End();
        return true;
      }
      // A four-byte element: "voff" clears the voice, "v012" sets 12, and other text that
      // ThreeDigits rejects sets -1.
      if (b0 == 's') {
        Sound = ThreeDigits(b1, b2, b3);
      } else if (b1 == 'o' && b2 == 'f' && b3 == 'f') {
        Voice = -1;
      } else {
        Voice = ThreeDigits(b1, b2, b3);
      }
      Pos += 4;
      return false;
    }
    case 'l':
      if (b1 == 't') {
        LineTimed = 1;
        Wait = 32;
      }
      Pos += 2;
      return true;
    case '\\':
      switch (b1) {
        case '\\':
          GlyphCount = 64;
          Pos += 2;
          return true;
        case 'b':
          GlyphCount = 32;
          LoadNextLine();
          return true;
        case 'n':
          // Only the first 64 cells are cleared. Voice is reset here because LoadNextLine resets
          // it only when it ends the message.
          std::fill(Glyphs.begin(), Glyphs.begin() + 64, 0);
          GlyphCount = 0;
          LoadNextLine();
          Voice = -1;
          return true;
        case 'e':
          End();
          Pos += 2;
          return true;
        default:
          Pos += 2;
          return true;
      }
    default:
      break;
  }
  // Three full-width symbols act as commands before glyph lookup. ＠ moves to cell 32 and ends the
  // frame. ＿ places a blank cell and ends the frame. A full-width space places a blank cell but
  // lets the next element be read at once.
  if (b0 == kSjisLead81) {
    if (b1 == kAtTrail) {
      GlyphCount = 32;
      Pos += 2;
      return true;
    }
    if (b1 == kUnderscoreTrail) {
      PlaceEmptyCell();
      Pos += 2;
      return true;
    }
    if (b1 == kSpaceTrail) {
      PlaceEmptyCell();
      Pos += 2;
      return false;
    }
  }
  const TScriptGlyph g = ScriptGlyph(b0, b1);
  // An unmapped pair gets no cell and no wait, and is skipped like any unknown element.
  if (g.Number >= 0) {
    if (GlyphCount < kGlyphCells) {
      Glyphs[static_cast<std::size_t>(GlyphCount)] = static_cast<std::uint16_t>(g.Number);
      ++GlyphCount;
    }
    Wait = 2;
    if (g.Voiced && Voice != -1) {
      GlyphAdded = 1;
    }
  }
  Pos += 2;  // a glyph, or an element the script does not know: skipped
  return true;
}

}  // namespace qx
