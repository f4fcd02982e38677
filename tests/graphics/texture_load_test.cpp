// Images into textures: formats, palettes, colour keys, refused files.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/qd_arc.h"
#include "graphics/alpha32_vek.h"
#include "graphics/display.h"
#include "graphics/support/gfx_fixture.h"
#include "platform/paths.h"

namespace qx {
namespace {

using test::Paletted;
using test::TrueColour;

// folder_ is declared first, so it is built before the display and drawer and destroyed after
// them. drawer_ is destroyed before display_, whose address it holds.
class TextureLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ChangeToWindow(64, 32));
    // Each test gets a new drawer over a 64 x 32 window and a program folder of its own.
    drawer_ = std::make_unique<TAlpha32VEK>(&display_, nullptr, 1, 10000);
  }
  // Draws the texture whole at the origin onto a back buffer filled with `ground`.
  void DrawOnto(const TALTexture& t, uint32_t ground) {
    // The ground colour shows wherever the texture draws nothing, which is how keyed pixels are
    // detected.
    display_.BackBuffer()->Fill({0, 0, 64, 32}, ground);
    drawer_->DrawAt(t, 0, 0, t.ImageWidth, t.ImageHeight, 0, 0, 1, 255, 0, 0, 0, 0);
    // Flush is needed before reading back, or the queued draw may not have reached the back buffer
    // yet.
    drawer_->Flush();
  }
  uint32_t At(int x, int y) const { return display_.BackBuffer()->GetPixel(x, y); }

  test::TempProgramFolder folder_;
  TDDDD display_;
  std::unique_ptr<TAlpha32VEK> drawer_;
};

TEST_F(TextureLoadTest, KeyModeFirstClearKeysTheColourOfTheFirstPixelWithAlphaZero) {
  // Top-left transparent green; the same green elsewhere is opaque but keyed all the same.
  folder_.Write("data\\k.png", platform::EncodePng(TrueColour(3, 1, 32, [](int x, int) {
                  // Pixel 0 is green with alpha 0, pixel 1 opaque blue and pixel 2 opaque green.
                  // The key becomes green, so pixels 0 and 2 both show the ground.
                  return x == 0 ? 0x0000FF00u : x == 1 ? 0xFF0000FFu : 0xFF00FF00u;
                })));
  TALTexture t;
  ASSERT_TRUE(drawer_->LoadTexture(t, "data\\k.png"));
  DrawOnto(t, 0x00333333);
  EXPECT_EQ(At(0, 0), 0x00333333u);
  EXPECT_EQ(At(1, 0), 0x000000FFu);
  EXPECT_EQ(At(2, 0), 0x00333333u);
  // Through a palette the picture loses its alpha channel: the first pixel decides.
  TPalRecord pal;
  const int32_t n = drawer_->AddPalette(pal);
  folder_.Write("data\\k2.png", platform::EncodePng(TrueColour(3, 1, 32, [](int x, int) {
                  // Pixel 0 is opaque blue and the rest transparent green. Once alpha is lost
                  // through the palette, kmFirstClear keys pixel 0's blue and green is drawn.
                  return x == 0 ? 0xFF0000FFu : 0x0000FF00u;
                })));
  TALTexture via_palette;
  ASSERT_TRUE(drawer_->LoadTexture(via_palette, "data\\k2.png", false, false, 0, kmFirstClear, n));
  DrawOnto(via_palette, 0x00333333);
  EXPECT_EQ(At(0, 0), 0x00333333u);
  EXPECT_EQ(At(1, 0), 0x0000FF00u);
}

TEST_F(TextureLoadTest, ABmpWithoutAlphaIsKeyedByItsTopLeftColour) {
  // The diagonal, which includes the top-left pixel, is magenta. It becomes the key, so (0, 0) and
  // (1, 1) show the ground.
  folder_.Write("data\\b.bmp", test::BmpBytes(TrueColour(2, 2, 24, [](int x, int y) {
                  return x == y ? 0x00FF00FFu : 0x00102030u;
                })));
  TALTexture t;
  ASSERT_TRUE(drawer_->LoadTexture(t, "data\\b.bmp"));
  DrawOnto(t, 0x00444444);
  EXPECT_EQ(At(0, 0), 0x00444444u);
  EXPECT_EQ(At(1, 1), 0x00444444u);
  EXPECT_EQ(At(1, 0), 0x00102030u);
  EXPECT_EQ(At(0, 1), 0x00102030u);
}

TEST_F(TextureLoadTest, PalettedPngMemberTakesTheManagersPaletteAndKeysColourZero) {
  const platform::Image sheet = Paletted(4, 1, {0x00111111, 0x00222222, 0x00333333},
                                         [](int x, int) { return static_cast<uint8_t>(x % 3); });
  const std::vector<uint8_t> png = platform::EncodePng(sheet);
  const QdaMember members[] = {{"qxbody.png", png}};
  const QdaBytes archive = QdaWriteArchive("CHAR", 1, 0, 0, true, members);
  ASSERT_TRUE(archive.ok());
  TQDAStream stream;
  ASSERT_TRUE(stream.OpenBytes(archive.bytes).ok());

  TPalRecord pal;
  pal.Colours[0] = 0x00AA0000;
  pal.Colours[1] = 0x0000BB00;
  pal.Colours[2] = 0x000000CC;
  const int32_t n = drawer_->AddPalette(pal);
  TALTexture t;
  // The member is found by name inside the archive stream. Palette n replaces the sheet's own
  // table, so index 1 draws 0x0000BB00 and not 0x00222222.
  ASSERT_TRUE(drawer_->LoadTextureQDA(t, "qxbody.png", stream, true, true, 0, kmGivenColour, n));
  DrawOnto(t, 0x00555555);
  EXPECT_EQ(At(0, 0), 0x00555555u);  // index 0: palette colour 0 is the key
  EXPECT_EQ(At(1, 0), 0x0000BB00u);
  EXPECT_EQ(At(2, 0), 0x000000CCu);
  EXPECT_EQ(At(3, 0), 0x00555555u);
  // Without a palette the sheet keeps its own colours.
  TALTexture own;
  // Palette number -1 leaves the sheet's table in place.
  ASSERT_TRUE(drawer_->LoadTextureQDA(own, "qxbody.png", stream, true, false, 0, kmOpaque, -1));
  DrawOnto(own, 0);
  EXPECT_EQ(At(1, 0), 0x00222222u);
  // A palette number the list does not hold is a failed load, not a stray read.
  TALTexture bad;
  EXPECT_FALSE(
      drawer_->LoadTextureQDA(bad, "qxbody.png", stream, true, false, 0, kmGivenColour, 999));
  // The failed load leaves no surface behind in the record.
  EXPECT_FALSE(bad.HasSurface());
  EXPECT_FALSE(
      drawer_->LoadTextureQDA(bad, "nothere.png", stream, true, false, 0, kmGivenColour, -1));
}

TEST_F(TextureLoadTest, EightBitBmpFileWithPaletteIsRecolouredAndKeyedByEntryZero) {
  folder_.Write("data\\p.bmp", test::BmpBytes(Paletted(2, 1, {0x00010101, 0x00020202},
                                                       [](int x, int) { return uint8_t(x); })));
  TPalRecord pal;
  pal.Colours[0] = 0x00FF0000;
  pal.Colours[1] = 0x0000FF00;
  const int32_t n = drawer_->AddPalette(pal);
  TALTexture t;
  // The file's own colours are replaced by palette n, and entry 0 (red) becomes the key, so index
  // 0 shows the ground and index 1 draws green.
  ASSERT_TRUE(drawer_->LoadTexture(t, "data\\p.bmp", false, false, 0, kmGivenColour, n));
  ASSERT_TRUE(t.Tile->HasColourKey());
  EXPECT_EQ(t.Tile->ColourKey(), 0x00FF0000u);
  DrawOnto(t, 0x00333333);
  EXPECT_EQ(At(0, 0), 0x00333333u);
  EXPECT_EQ(At(1, 0), 0x0000FF00u);
}

TEST_F(TextureLoadTest, ReloadDecisionAndFailedLoads) {
  folder_.Write("data\\a.png",
                platform::EncodePng(TrueColour(2, 2, 24, [](int, int) { return 0x00ABCDEFu; })));
  TALTexture t;
  ASSERT_TRUE(drawer_->LoadTexture(t, "data\\a.png", false, false, 0, kmOpaque, -1));
  const int32_t first = t.ListNumber;
  EXPECT_FALSE(
      drawer_->LoadTexture(t, "data\\a.png", false, false, 0, kmOpaque, -1));  // nothing to do
  EXPECT_EQ(t.ListNumber, first);
  EXPECT_TRUE(t.HasSurface());
  // A forced reload that fails leaves the texture without surfaces...
  std::filesystem::rename(platform::DataPath("data\\a.png"), platform::DataPath("data\\b.png"));
  // The file is gone, so this forced reload fails. It also drops the old list entry and the
  // surfaces.
  EXPECT_FALSE(drawer_->LoadTexture(t, "data\\a.png", true, false, 0, kmOpaque, -1));
  EXPECT_FALSE(t.HasSurface());
  EXPECT_EQ(drawer_->ListedTexture(first), nullptr);
  // ...and the next attempt loads normally.
  std::filesystem::rename(platform::DataPath("data\\b.png"), platform::DataPath("data\\a.png"));
  EXPECT_TRUE(drawer_->LoadTexture(t, "data\\a.png", false, false, 0, kmOpaque, -1));
  // The successful load registers under a new list number.
  EXPECT_NE(t.ListNumber, first);
  EXPECT_TRUE(drawer_->FreeTexture(t));
  EXPECT_FALSE(drawer_->FreeTexture(t));  // freeing twice is harmless
}

TEST_F(TextureLoadTest, ExtensionIsComparedExactly) {
  const auto png = platform::EncodePng(TrueColour(2, 2, 24, [](int, int) { return 1u; }));
  folder_.Write("data\\up.PNG", png);
  TALTexture t;
  // The uppercase ".PNG" is not matched as PNG, so the load fails and counts once in FailedLoads.
  EXPECT_FALSE(drawer_->LoadTexture(t, "data\\up.PNG"));
  EXPECT_FALSE(t.HasSurface());
  EXPECT_EQ(drawer_->FailedLoads, 1u);
}

TEST_F(TextureLoadTest, JpegLoads) {
  folder_.Write("data\\j.jpg", platform::EncodeJpeg(
                                   TrueColour(8, 8, 24, [](int, int) { return 0x00C08040u; }), 95));
  TALTexture t;
  ASSERT_TRUE(drawer_->LoadTexture(t, "data\\j.jpg", false, false, 0, kmOpaque, -1));
  EXPECT_EQ(t.ImageWidth, 8);
  EXPECT_EQ(t.ImageHeight, 8);
  DrawOnto(t, 0);
  const uint32_t p = At(4, 4);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0xC0, 6);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x80, 6);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x40, 6);
}

TEST_F(TextureLoadTest, RectIsClippedToThePictureAndAnEmptyPartFails) {
  folder_.Write("data\\r.png", platform::EncodePng(TrueColour(4, 4, 24, [](int x, int y) {
                  // Pixel (x, y) holds 0x00100000 * (x + 1) + 0x10 * (y + 1). For example, (2, 1)
                  // gives 0x00300020.
                  return 0x00100000u * (x + 1) + 0x10u * (y + 1);
                })));
  TALTexture t;
  // {2, 1, 9, 9} is clipped to the 4 x 4 picture as {2, 1, 4, 4}: 2 wide and 3 high, and the
  // texture starts at picture pixel (2, 1).
  ASSERT_TRUE(drawer_->LoadTexture(t, "data\\r.png", true, false, 0, kmOpaque, -1, {2, 1, 9, 9}));
  EXPECT_EQ(t.ImageWidth, 2);
  EXPECT_EQ(t.ImageHeight, 3);
  DrawOnto(t, 0);
  EXPECT_EQ(At(0, 0), 0x00300020u);
  TALTexture outside;
  EXPECT_FALSE(
      drawer_->LoadTexture(outside, "data\\r.png", true, false, 0, kmOpaque, -1, {5, 5, 9, 9}));
  EXPECT_FALSE(outside.HasSurface());
}

TEST_F(TextureLoadTest, AlphaCompanionSmallerThanItsImageGivesAlphaZeroBeyondIt) {
  folder_.Write("data\\c.png", platform::EncodePng(TrueColour(
                                   4, 1, 24, [](int x, int) { return 0x00010000u * (x + 1); })));
  // The "_a" file covers only pixels 0 and 1 of the 4-wide image, so pixels 2 and 3 get alpha 0.
  folder_.Write("data\\c_a.png",
                platform::EncodePng(TrueColour(2, 1, 24, [](int, int) { return 0x000000FFu; })));
  TALTexture t;
  ASSERT_TRUE(drawer_->LoadTexture(t, "data\\c.png"));
  // Pixels 0 and 1 are opaque, so the first alpha-0 pixel is pixel 2.
  ASSERT_TRUE(t.Tile->HasColourKey());
  // Pixel 2 holds 0x00010000 * 3 = 0x00030000.
  EXPECT_EQ(t.Tile->ColourKey(), 0x00030000u);
}

TEST_F(TextureLoadTest, RefusedImagesFailWithTheirReadersText) {
  std::vector<uint8_t> good_bmp =
      test::BmpBytes(TrueColour(2, 2, 24, [](int, int) { return 0x00112233u; }));
  // Each patched copy overwrites bytes of the good 2 x 2 BMP at the given offset.
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> b = good_bmp;
    for (size_t i = 0; i < bytes.size(); ++i)
      b[at + i] = bytes[i];
    return b;
  };
  // A 16-bit bitmap with channel masks, one of them 0.
  std::vector<uint8_t> masked = patched(28, {16, 0, 3, 0, 0, 0});
  // The three 4-byte little-endian masks go right after the 54 bytes of headers. The third mask is
  // 0.
  masked.insert(masked.begin() + 54, {0x00, 0x7C, 0, 0, 0xE0, 0x03, 0, 0, 0, 0, 0, 0});
  // The pixel-data offset moves past the 12 inserted mask bytes.
  masked[10] = 54 + 12;
  std::vector<uint8_t> png =
      platform::EncodePng(TrueColour(8, 8, 24, [](int x, int) { return uint32_t(x); }));
  // The PNG is cut in half, so decoding fails partway.
  png.resize(png.size() / 2);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* text;
  };
  // The BMP cases patch, in turn, the signature, the info-header size at 14, the bit count at 28,
  // the width at 18 and the data offset at 10. The masked and shortened files follow, then a PNG
  // and a JPEG whose reader text is not fixed.
  const Case cases[] = {
      {"data\\x1.bmp", patched(0, {'X'}), "TNkInternalDIB.LoadFromFile: File type is invalid"},
      {"data\\x2.bmp", patched(14, {20}),
       "TNkInternalDIB.LoadFromStream: Invalid Bitmap Header Size"},
      {"data\\x3.bmp", patched(28, {7}), "TNkInternalDIB.LoadFromStream: Invalid BitCout"},
      {"data\\x4.bmp", patched(18, {0, 0, 0, 0}),
       "TNkInternalDIB.LoadFromStream: Invalid Width or Height"},
      {"data\\x5.bmp", patched(10, {20}), "TNkInternalDIB.LoadFromFile: bfOffBits is too small"},
      {"data\\x6.bmp", masked, "TNkInternalDIB.LoadFromStream: Invalid Masks"},
      {"data\\x7.bmp", std::vector<uint8_t>(good_bmp.begin(), good_bmp.end() - 4),
       "TNkInternalDIB.LoadFromStream: Stream read error"},
      {"data\\x8.png", png, nullptr},
      {"data\\x9.jpg", std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3}, nullptr},
  };
  for (const Case& c : cases) {
    folder_.Write(c.name, c.bytes);
    TALTexture t;
    EXPECT_FALSE(drawer_->LoadTexture(t, c.name)) << c.name;
    EXPECT_FALSE(t.HasSurface());
    if (c.text != nullptr) {
      EXPECT_EQ(drawer_->LastFailure().reason, c.text) << c.name;
    } else {
      // Where no text is given, any non-empty reason passes.
      EXPECT_FALSE(drawer_->LastFailure().reason.empty()) << c.name;
    }
  }
  // A core-header bitmap with a bit count the core form does not allow.
  std::vector<uint8_t> core = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 26, 0,  0,
                               0,   12,  0, 0, 0, 1, 0, 1, 0, 1, 0,  16, 0};
  // A 12-byte core header declares bit count 16 at offset 24.
  folder_.Write("data\\core.bmp", core);
  TALTexture t;
  EXPECT_FALSE(drawer_->LoadTexture(t, "data\\core.bmp"));
  EXPECT_EQ(drawer_->LastFailure().reason, "TNkInternalDIB.LoadFromStream: Invalid BitCount");
}

TEST_F(TextureLoadTest, PaletteFilesAndEmptyEntries) {
  // The file holds 778 bytes: colour entries start at byte 10, 3 bytes each (red, green, blue),
  // for 256 entries.
  std::vector<uint8_t> pal(778, 0);
  pal[10] = 0x12;  // colour 0 red
  pal[11] = 0x34;
  pal[12] = 0x56;
  pal[10 + 3 * 255 + 2] = 0x99;  // colour 255 blue
  folder_.Write("bmp\\x.pal", pal);
  const int32_t a = drawer_->AddPaletteFile("bmp\\x.pal");
  // A missing file still takes the next number, but no palette is stored under it.
  const int32_t b = drawer_->AddPaletteFile("bmp\\missing.pal");
  EXPECT_EQ(b, a + 1);
  ASSERT_NE(drawer_->Palettes().Find(a), nullptr);
  EXPECT_EQ(drawer_->Palettes().Find(a)->Colours[0], 0x00123456u);
  EXPECT_EQ(drawer_->Palettes().Find(a)->Colours[255], 0x00000099u);
  EXPECT_EQ(drawer_->Palettes().Find(b), nullptr);
}

TEST_F(TextureLoadTest, BitmapIntoASmallerSurfaceIsClippedAndGreyTakesTheBlueByte) {
  // With the third argument 2, a texture of size 4 becomes 8 x 8 target pixels, as checked at 657.
  TAlpha32VEK scaled(&display_, nullptr, 2, 16);
  TALTexture t;
  EXPECT_FALSE(scaled.MakeEmptyTexture(t, "huge", 1 << 30, 7, 7));  // refused, not wrapped
  EXPECT_FALSE(scaled.MakeEmptyTexture(t, "none", 0, 0, 0));
  EXPECT_FALSE(t.HasSurface());
  // Size 0 and an absurd size were refused above without creating a surface.
  ASSERT_TRUE(scaled.MakeEmptyTexture(t, "grid", 4, 0, 0));  // 8 x 8 window pixels
  ASSERT_EQ(t.Tile->Width(), 8);
  TBitmap32 big;
  big.Width = big.Height = 6;  // 12 x 12 once enlarged: larger than the surface
  big.Pixels.assign(36, 0x00112299);
  const uint8_t no_key[3] = {0, 0, 0};
  scaled.BitmapToTexture(t, big, TDrawRect{}, kmOpaque, no_key, true);
  // The blue byte 0x99 is copied into all three channels. The enlarged 12 x 12 bitmap is cut at
  // the surface's edge, so (7, 7) is written too.
  EXPECT_EQ(t.Tile->GetPixel(0, 0), 0x00999999u);
  EXPECT_EQ(t.Tile->GetPixel(7, 7), 0x00999999u);
  EXPECT_FALSE(t.Tile->HasColourKey());
  // A part of the bitmap lands at its own place, k x k per pixel.
  big.Pixels.assign(36, 0x00AABBCC);
  // Bitmap pixel (1, 1) covers surface pixels 2 and 3 in each direction, while (4, 4) keeps the
  // earlier grey.
  scaled.BitmapToTexture(t, big, TDrawRect{1, 1, 2, 2}, 2, no_key, false);
  EXPECT_EQ(t.Tile->GetPixel(2, 2), 0x00AABBCCu);
  EXPECT_EQ(t.Tile->GetPixel(3, 3), 0x00AABBCCu);
  EXPECT_EQ(t.Tile->GetPixel(4, 4), 0x00999999u);
  EXPECT_EQ(t.Tile->ColourKey(), 0u);  // key mode 2 with black
  scaled.FreeTexture(t);
}

TEST_F(TextureLoadTest, OnlyEightBitPicturesTakeThePalette) {
  TPalRecord pal;
  pal.Colours.fill(0x00EEEEEE);
  const int32_t n = drawer_->AddPalette(pal);
  platform::Image four =
      Paletted(2, 1, {0x00101010, 0x00202020}, [](int x, int) { return static_cast<uint8_t>(x); });
  // The image is re-marked as 4-bit after filling, so the encoder writes a 4-bit PNG. The palette
  // then leaves it alone, and only the 8-bit file is recoloured.
  four.bit_depth = 4;
  folder_.Write("data\\four.png", platform::EncodePng(four));
  folder_.Write("data\\eight.png",
                platform::EncodePng(Paletted(2, 1, {0x00101010, 0x00202020},
                                             [](int x, int) { return static_cast<uint8_t>(x); })));
  TALTexture t4, t8;
  ASSERT_TRUE(drawer_->LoadTexture(t4, "data\\four.png", false, false, 0, kmOpaque, n));
  ASSERT_TRUE(drawer_->LoadTexture(t8, "data\\eight.png", false, false, 0, kmOpaque, n));
  DrawOnto(t4, 0);
  EXPECT_EQ(At(1, 0), 0x00202020u);  // its own table
  DrawOnto(t8, 0);
  EXPECT_EQ(At(1, 0), 0x00EEEEEEu);  // the palette's colours
}

// A texture record may outlive its manager once it was freed, or after a
// forced reload that failed: its end must not call into the gone manager.
TEST(TextureOwnership, ARecordOutlivingItsManagerLeavesItAlone) {
  // This test builds its own folder and display, which outlive the manager in the inner block.
  test::TempProgramFolder folder;
  TDDDD display;
  ASSERT_TRUE(display.ChangeToWindow(8, 8));
  folder.Write("data\\a.png",
               platform::EncodePng(TrueColour(2, 2, 24, [](int, int) { return 0x00ABCDEFu; })));
  // The records are declared outside the block, so they outlive the manager.
  TALTexture freed, failed, kept;
  {
    TAlpha32VEK manager(&display, nullptr, 1, 16);
    ASSERT_TRUE(manager.MakeEmptyTexture(freed, "grid", 4, 0, 0));
    EXPECT_TRUE(manager.FreeTexture(freed));
    ASSERT_TRUE(manager.LoadTexture(failed, "data\\a.png", false, false, 0, kmOpaque, -1));
    EXPECT_FALSE(manager.LoadTexture(failed, "data\\gone.png", true, false, 0, kmOpaque, -1));
    ASSERT_TRUE(manager.LoadTexture(kept, "data\\a.png", false, false, 0, kmOpaque, -1));
  }
  // Freed, failed and kept records alike end with no manager pointer.
  EXPECT_EQ(freed.Manager, nullptr);
  EXPECT_EQ(failed.Manager, nullptr);
  EXPECT_EQ(kept.Manager, nullptr);
  EXPECT_TRUE(kept.HasSurface());  // the surfaces belong to the record, not the manager
}

}  // namespace
}  // namespace qx
