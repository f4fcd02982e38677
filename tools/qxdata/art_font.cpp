// The bitmap font: every glyph the text drawer maps, rendered from an 8-dot
// outline font at build time into 8 x 12 cells, in five colour variants.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "art.h"
#include "data_error.h"

namespace qxdata {

namespace {

// A sheet row holds kPerRow cells, and a colour block holds kVariantRows rows, so each block has
// 21 * 9 = 189 glyph numbers. DrawFont's canvas is therefore 21 * 8 = 168 wide and 5 * 9 * 12 =
// 540 tall, and GlyphText's highest number, 187, fits.
constexpr int kCellW = 8;
constexpr int kCellH = 12;
constexpr int kPerRow = 21;
constexpr int kVariantRows = 9;
constexpr int kVariants = 5;
// RenderMask puts a bitmap whose top lies b dots above the baseline at cell row 9 - b. For
// example, b = 7 starts at row 2, which is where DrawFont's top-to-bottom shade begins.
constexpr int kBaseline = 9;  // glyph rows 2..9 of the cell, the drawer lifts cells by 4

// Symbol glyphs 11..37 in the drawer's order.
constexpr const char* kSymbols[] = {"ー", "－", "！", "？", "＆", "、", "。", "…",  "・",
                                    "，", "．", "／", "：", "（", "）", "「", "」", "★",
                                    "☆",  "＜", "＞", "％", "↑",  "↓",  "←",  "→",  "＠"};

// Encodes one code point as one, two or three UTF-8 bytes, enough for the code points GlyphText
// builds. For example, U+FF10 gives 0xEF 0xBC 0x90.
std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return s;
}

// Decodes only the first code point. Any lead byte at or above 0xE0 is read as a three-byte form,
// so the string must hold the bytes the lead byte implies. An empty string gives 0.
char32_t FirstCodePoint(const std::string& s) {
  const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  if (s.empty()) {
    return 0;
  }
  if (b(0) < 0x80) {
    return b(0);
  }
  if (b(0) < 0xE0) {
    return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  }
  return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

// top and bottom are the ends of the vertical gradient for lit dots, and line colours the outline
// and shadow around them.
struct Variant {
  uint32_t top, bottom, line;
};
// 0 plain white, 1 dimmed, 2 gold, 3 sky, 4 the red of hit numbers.
constexpr Variant kVariantInks[kVariants] = {
    {Rgb(255, 255, 255), Rgb(206, 222, 255), Rgb(20, 22, 44)},
    {Rgb(150, 158, 186), Rgb(104, 112, 146), Rgb(16, 16, 30)},
    {Rgb(255, 246, 150), Rgb(250, 184, 30), Rgb(60, 30, 0)},
    {Rgb(200, 250, 255), Rgb(70, 196, 255), Rgb(0, 30, 70)},
    {Rgb(255, 200, 140), Rgb(240, 50, 30), Rgb(60, 0, 0)},
};

// Owns the FreeType library and face. The face is released before the library that created it, and
// a DataError thrown halfway through OpenFont still frees whatever was opened.
struct FtLibrary {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ~FtLibrary() {
    if (face != nullptr) {
      FT_Done_Face(face);
    }
    if (lib != nullptr) {
      FT_Done_FreeType(lib);
    }
  }
};

// The glyph's dots as an 8 x 12 mask.
std::array<bool, kCellW * kCellH> RenderMask(FT_Face face, char32_t code) {
  std::array<bool, kCellW * kCellH> mask{};
  // If the glyph cannot be loaded, the cell stays blank rather than failing.
  if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) {
    return mask;
  }
  const FT_GlyphSlot g = face->glyph;
  const FT_Bitmap& bm = g->bitmap;
  const int ox = g->bitmap_left;
  // bitmap_top counts rows above the baseline, so subtracting it from kBaseline gives the cell row
  // of the bitmap's first row.
  const int oy = kBaseline - g->bitmap_top;
  for (unsigned y = 0; y < bm.rows; ++y) {
    for (unsigned x = 0; x < bm.width; ++x) {
      const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      bool on = false;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Mono bitmaps pack 8 pixels per byte, high bit first. For example, x = 10 reads byte 1
        // under mask 0x80 >> 2 = 0x20.
        on = (row[x / 8] & (0x80 >> (x % 8))) != 0;
      } else {
        on = row[x] >= 128;
      }
      const int cx = ox + static_cast<int>(x);
      const int cy = oy + static_cast<int>(y);
      // Dots that fall outside the 8 x 12 cell are dropped.
      if (on && cx >= 0 && cx < kCellW && cy >= 0 && cy < kCellH) {
        mask[static_cast<size_t>(cy * kCellW + cx)] = true;
      }
    }
  }
  return mask;
}

}  // namespace

std::string GlyphText(int glyph) {
  if (glyph >= 1 && glyph <= 10) {
    return Utf8(U'０' + static_cast<char32_t>(glyph - 1));
  }
  if (glyph >= 11 && glyph <= 37) {
    return kSymbols[glyph - 11];
  }
  if (glyph >= 42 && glyph <= 67) {
    return Utf8(U'Ａ' + static_cast<char32_t>(glyph - 42));
  }
  if (glyph >= 68 && glyph <= 93) {
    return Utf8(U'ａ' + static_cast<char32_t>(glyph - 68));
  }
  if (glyph >= 105 && glyph <= 187) {
    return Utf8(U'ぁ' + static_cast<char32_t>(glyph - 105));
  }
  return {};
}

namespace {

// Starts the library, opens the face and sets 8-pixel sizes, in that order, because each step
// needs the one before. Each failure throws DataError naming the font file.
void OpenFont(FtLibrary& ft, const std::string& ttf) {
  if (FT_Init_FreeType(&ft.lib) != 0) {
    throw DataError(ttf, 0, "the font renderer did not start");
  }
  if (FT_New_Face(ft.lib, ttf.c_str(), 0, &ft.face) != 0) {
    throw DataError(ttf, 0, "font file missing or unreadable (install fonts-misaki)");
  }
  if (FT_Set_Pixel_Sizes(ft.face, 8, 8) != 0) {
    throw DataError(ttf, 0, "the font has no 8-pixel size");
  }
}

}  // namespace

// Returns one cell per code point with 1 on dots and 0 elsewhere, for callers that use it as a
// mask. An empty string gives a canvas of width 0.
Canvas RenderTextMask(const std::string& ttf, const std::string& utf8) {
  FtLibrary ft;
  OpenFont(ft, ttf);
  std::vector<char32_t> codes;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    // The length comes from the lead byte. For example, the lead byte 0xEF of a fullwidth
    // character gives 3.
    const size_t len = b < 0x80 ? 1 : (b < 0xE0 ? 2 : (b < 0xF0 ? 3 : 4));
    codes.push_back(FirstCodePoint(utf8.substr(i, len)));
    i += len;
  }
  Canvas out(static_cast<int>(codes.size()) * kCellW, kCellH, 0);
  for (size_t n = 0; n < codes.size(); ++n) {
    const auto mask = RenderMask(ft.face, codes[n]);
    for (int y = 0; y < kCellH; ++y) {
      for (int x = 0; x < kCellW; ++x) {
        if (mask[static_cast<size_t>(y * kCellW + x)]) {
          out.Set(static_cast<int>(n) * kCellW + x, y, 1);
        }
      }
    }
  }
  return out;
}

Canvas DrawFont(const std::string& ttf) {
  FtLibrary ft;
  OpenFont(ft, ttf);
  // g runs from 0 to 188, and the numbers GlyphText leaves empty are skipped.
  const int glyphs = kPerRow * kVariantRows;
  Canvas out(kPerRow * kCellW, kVariants * kVariantRows * kCellH, kKeyColour);
  for (int g = 0; g < glyphs; ++g) {
    const std::string text = GlyphText(g);
    if (text.empty()) {
      continue;
    }
    const char32_t code = FirstCodePoint(text);
    // Index 0 means the font has no glyph for the code, so the build stops instead of storing a
    // blank cell.
    if (FT_Get_Char_Index(ft.face, code) == 0) {
      throw DataError(ttf, 0, "the font lacks \"" + text + "\"");
    }
    const auto mask = RenderMask(ft.face, code);
    for (int v = 0; v < kVariants; ++v) {
      const Variant& ink = kVariantInks[v];
      // The same glyph goes to the same place in each colour block, 9 * 12 = 108 rows apart. For
      // example, g = 25 lands at x 32, y 12 + 108 * v.
      const int x0 = kCellW * (g % kPerRow);
      const int y0 = kCellH * (g / kPerRow) + kCellH * kVariantRows * v;
      // Points outside the cell count as off, so the outline never reaches past the glyph's own 8
      // x 12 cell.
      const auto on = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < kCellW && y < kCellH &&
               mask[static_cast<size_t>(y * kCellW + x)];
      };
      for (int y = 0; y < kCellH; ++y) {
        for (int x = 0; x < kCellW; ++x) {
          if (on(x, y)) {
            // Row 2 gets the top ink and row 9 the bottom ink, with rows outside that range
            // clamped. For example, row 5 gives t = 3/7 ≈ 0.43.
            const double t = (y - 2) / 7.0;
            out.Set(x0 + x, y0 + y, Mix(ink.top, ink.bottom, t < 0 ? 0 : (t > 1 ? 1 : t)));
          } else if (on(x - 1, y) || on(x + 1, y) || on(x, y - 1) || on(x, y + 1) ||
                     on(x - 1, y - 1)) {
            // An outline with a shadow to the lower right keeps text readable
            // over the court and the pictures.
            out.Set(x0 + x, y0 + y, ink.line);
          }
        }
      }
    }
  }
  return out;
}

}  // namespace qxdata
