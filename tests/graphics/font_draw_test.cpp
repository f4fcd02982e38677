// The bitmap font: glyph cells drawn to exact pixels in every colour variant,
// numbers, the floating numbers of the match, and texts that are too long.
#include "graphics/font_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "graphics/alpha32_vek.h"
#include "graphics/display.h"
#include "graphics/support/gfx_fixture.h"

namespace qx {
namespace {

constexpr uint32_t kKey = 0x00FF00FF;     // the font's transparent colour (blank cells)
constexpr uint32_t kGround = 0x00101010;  // the back buffer before drawing

// Every cell of the test font is filled with a colour naming its glyph and variant.
uint32_t CellColour(int glyph, int variant) {
  return (uint32_t(0x40 + variant) << 16) | 0x8000u | uint32_t(glyph);
}

class FontDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("data\\bmp\\font.png",
                  platform::EncodePng(test::TrueColour(168, 540, 24, [](int x, int y) {
                    const int glyph = (x / 8) + 21 * ((y % 108) / 12);
                    return glyph == 0 ? kKey : CellColour(glyph, y / 108);
                  })));
    ASSERT_TRUE(display_.ChangeToWindow(512, 240));
    drawer_ = std::make_unique<TAlpha32VEK>(&display_, nullptr, 1, 10000);
    font_ = std::make_unique<TFontDraw>(*drawer_, "data\\");
    ASSERT_TRUE(font_->Font().HasSurface());
    display_.BackBuffer()->Fill({0, 0, 512, 240}, kGround);
  }
  uint32_t At(int x, int y) const { return display_.BackBuffer()->GetPixel(x, y); }
  // The cell whose top-left corner is (x, y) shows `colour` exactly over 8 x 12 pixels.
  void ExpectCell(int x, int y, uint32_t colour) {
    EXPECT_EQ(At(x, y), colour) << x << "," << y;
    EXPECT_EQ(At(x + 7, y + 11), colour) << x << "," << y;
    EXPECT_EQ(At(x + 3, y + 6), colour) << x << "," << y;
  }

  test::TempProgramFolder folder_;
  TDDDD display_;
  std::unique_ptr<TAlpha32VEK> drawer_;
  std::unique_ptr<TFontDraw> font_;
};

// "ＯＮＥ＿ＴＯ＿ＯＮＥ" in Shift-JIS.
const std::string kOneToOne =
    "\x82\x6E\x82\x6D\x82\x64\x81\x51\x82\x73\x82\x6E\x81\x51\x82\x6E\x82\x6D\x82\x64";

TEST_F(FontDrawTest, TextCellsInEachVariantWithTheLowLineBlank) {
  const int glyphs[] = {56, 55, 46, 0, 61, 56, 0, 56, 55, 46};
  for (uint8_t v = 0; v < 5; ++v) {
    const int y = 10 + 40 * v;
    font_->DrawText(100, y, 5, kOneToOne, v, false, 255, 0xFFFFFF);
    drawer_->Flush();
    for (int i = 0; i < 10; ++i) {
      const int x = 100 + 8 * i;
      if (glyphs[i] == 0) {
        EXPECT_EQ(At(x + 3, y - 4 + 5), kGround);  // blank: nothing drawn
      } else {
        ExpectCell(x, y - 4, CellColour(glyphs[i], v));
      }
    }
    EXPECT_EQ(At(99, y), kGround);
    EXPECT_EQ(At(180, y), kGround);
    EXPECT_EQ(At(100, y - 5), kGround);
  }
}

TEST_F(FontDrawTest, LowerCaseSitsOnePixelLowerAndRightToLeftEndsAtX) {
  font_->DrawText(20, 20, 5, "\x82\x66", 0, false, 255, 0);          // "Ｇ"
  font_->DrawText(40, 20, 5, "\x82\x87", 0, false, 255, 0);          // "ｇ"
  font_->DrawText(200, 60, 5, "\x82\x60\x82\x61", 2, true, 255, 0);  // "ＡＢ" right to left
  drawer_->Flush();
  ExpectCell(20, 16, CellColour(48, 0));
  ExpectCell(40, 17, CellColour(74, 0));
  EXPECT_EQ(At(40, 16), kGround);
  ExpectCell(200, 56, CellColour(43, 2));  // the last glyph at X
  ExpectCell(192, 56, CellColour(42, 2));
}

TEST_F(FontDrawTest, GlyphRulesAndTextsTooLong) {
  struct Case {
    std::string text;
    std::vector<uint16_t> glyphs;
  };
  const Case cases[] = {
      {"\x82\x60x\x82\x61", {42}},            // a half-width byte ends the text
      {"\x81\x40\x82\x60\x82\x61", {0, 43}},  // full-width space swallows the next character
      {"\x82\x4F\x82\x58\x81\x5B\x81\x97", {1, 10, 11, 37}},
      {"\x82\x9F\x82\xF1", {105, 187}},
      {"\x83\x40\x8D\xC4", {168, 273}},
      {"\x82\x30\x82\x60", {42}},  // an unknown second byte gives nothing
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> got;
    for (const TGlyph& g : TFontDraw::TextToGlyphs(c.text))
      got.push_back(g.Number);
    EXPECT_EQ(got, c.glyphs);
  }
  // 300 bytes of "Ａ": cut at 255 bytes, so 127 whole characters and never a read past the buffer.
  std::string long_text;
  for (int i = 0; i < 150; ++i)
    long_text += "\x82\x60";
  EXPECT_EQ(TFontDraw::TextToGlyphs(long_text).size(), 127u);
  font_->DrawText(0, 100, 5, long_text, 0, false, 255, 0);
  EXPECT_EQ(drawer_->Count(), 127);
  drawer_->ClearQueue();
}

TEST_F(FontDrawTest, CellsPastTheFontImageAreRefusedNotRead) {
  const uint64_t skipped = drawer_->SkippedBlits();
  font_->DrawText(50, 50, 5, "\x8D\xC4", 4, false, 255, 0);  // "再" in variant 4: y = 588
  font_->DrawGlyph(70, 50, 5, 60000, 0, 255, 0);
  drawer_->Flush();
  EXPECT_EQ(drawer_->SkippedBlits(), skipped + 2);
  EXPECT_EQ(At(53, 50), kGround);
  EXPECT_EQ(At(73, 50), kGround);
}

TEST_F(FontDrawTest, NumbersPlaceDigitsAndMinus) {
  struct Case {
    int32_t value, digits;
    bool right;
    std::vector<std::pair<int, uint16_t>> cells;  // (x, glyph)
  };
  const Case cases[] = {
      {-42, 0, false, {{100, 5}, {108, 3}, {92, 11}}},
      {7, 3, true, {{100, 8}, {92, 1}, {84, 1}}},
      {0, 0, false, {{100, 1}}},
      {-42, 0, true, {{100, 3}, {92, 5}, {84, 11}}},
      {12345, 2, false, {{100, 5}, {108, 6}}},  // higher digits left out
  };
  for (const Case& c : cases) {
    font_->DrawNumber(100, 50, 5, c.value, c.digits, 0, c.right, 255, 0);
    std::vector<std::pair<int, int>> want, got;  // (x, source x), in x order
    for (const auto& cell : c.cells)
      want.push_back({cell.first, TFontDraw::CellX(cell.second)});
    for (int32_t i = 0; i < drawer_->Count(); ++i) {
      const TALTDrawEntry& e = drawer_->Entry(i);
      EXPECT_FLOAT_EQ(e.Y[0], 46);
      got.push_back({static_cast<int>(e.X[0]), static_cast<int>(e.U[0])});
    }
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << c.value;
    drawer_->ClearQueue();
  }
  // The most negative value: ten proper digits and the minus, no wrapped glyphs.
  font_->DrawNumber(100, 50, 5, INT_MIN, 0, 0, false, 255, 0);
  ASSERT_EQ(drawer_->Count(), 11);
  const TALTDrawEntry* leading = &drawer_->Entry(0);
  for (int i = 0; i < 11; ++i) {
    EXPECT_GE(drawer_->Entry(i).U[0], 0.0f);
    if (drawer_->Entry(i).X[0] == 100)
      leading = &drawer_->Entry(i);
  }
  EXPECT_FLOAT_EQ(leading->U[0], TFontDraw::CellX(3));  // "2" leads at X
  drawer_->ClearQueue();
  font_->DrawNumber(100, 50, 5, 5, 40, 0, false, 255, 0);  // more than 10 digits asked
  EXPECT_EQ(drawer_->Count(), 10);
  drawer_->ClearQueue();
}

TEST_F(FontDrawTest, FloatingNumbersRingAndLifetime) {
  font_->ClearNumbers();
  font_->AddNumber(25600, 0, 0, 150, 1);
  font_->AddNumber(25600, 1000, 2000, 5, 1);
  font_->AddNumber(25600, 0, 0, 0, 1);  // ignored
  EXPECT_EQ(font_->Number(0).X, 248);
  EXPECT_EQ(font_->Number(1).X, 256);
  EXPECT_EQ(font_->Number(1).Y, 224 - 10 - 20);
  for (int i = 2; i < 33; ++i)
    font_->AddNumber(100 * i, 0, 0, 10 + i, 1);
  EXPECT_EQ(font_->Number(0).Value, 42);  // the 33rd replaced the oldest
  for (int f = 0; f < 51; ++f)
    font_->StepNumbers();
  EXPECT_EQ(font_->Number(0).Age, 52);
  font_->DrawNumbers(0, 0);
  const int32_t queued = drawer_->Count();
  EXPECT_GT(queued, 0);
  // Layer 1,000,000 - Age: above every character and the court.
  EXPECT_EQ(drawer_->Entry(0).SortKey / drawer_->Capacity(), 1000000 - 52);
  drawer_->ClearQueue();
  font_->StepNumbers();
  EXPECT_EQ(font_->Number(0).Age, 0);
  font_->DrawNumbers(0, 0);
  EXPECT_EQ(drawer_->Count(), 0);
}

}  // namespace
}  // namespace qx
