// The frame's draw queue: sort order across layers and call order, the queue
// limit, draws that have nothing to blit from, geometry of the draw calls.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/alpha32_vek.h"
#include "graphics/display.h"
#include "graphics/support/gfx_fixture.h"

namespace qx {
namespace {

// Two solid colours; the one showing at a pixel tells which draw was flushed last.
constexpr uint32_t kRed = 0x00CC0000;
constexpr uint32_t kBlue = 0x000000CC;

// Pixel (x, y) of the patterned sheet: unique per pixel, never black.
uint32_t Pattern(int x, int y) {
  return 0x00010000u * (x + 1) + 0x00000100u * (y + 1) + 0x40;
}

// Each test builds its own display and drawer at scale k: the window is 32k x 16k and the queue
// holds 10000 entries. Red, blue and a 4 x 2 pattern are loaded as opaque textures. Only pattern_
// is loaded with the fourth argument true; red_ is later refused a mirrored draw, while pattern_
// draws mirrored.
class SpriteQueueTest : public ::testing::Test {
 protected:
  void SetUpScale(int k) {
    display_ = std::make_unique<TDDDD>();
    ASSERT_TRUE(display_->ChangeToWindow(32 * k, 16 * k));
    drawer_ = std::make_unique<TAlpha32VEK>(display_.get(), nullptr, k, 10000);
    folder_.Write("data\\red.png",
                  platform::EncodePng(test::TrueColour(4, 4, 24, [](int, int) { return kRed; })));
    folder_.Write("data\\blue.png",
                  platform::EncodePng(test::TrueColour(4, 4, 24, [](int, int) { return kBlue; })));
    folder_.Write("data\\pattern.png", platform::EncodePng(test::TrueColour(4, 2, 24, Pattern)));
    ASSERT_TRUE(drawer_->LoadTexture(red_, "data\\red.png", false, false, 0, kmOpaque, -1));
    ASSERT_TRUE(drawer_->LoadTexture(blue_, "data\\blue.png", false, false, 0, kmOpaque, -1));
    ASSERT_TRUE(drawer_->LoadTexture(pattern_, "data\\pattern.png", false, true, 0, kmOpaque, -1));
  }
  void SetUp() override { SetUpScale(1); }

  uint32_t At(int x, int y) const { return display_->BackBuffer()->GetPixel(x, y); }
  // Draws the whole texture with its top-left corner at (x, y), alpha 255 and a white colour; only
  // the layer and the mirror vary.
  void DrawAt(const TALTexture& t, int x, int y, int layer, uint8_t mirror = 0) {
    drawer_->DrawAt(t, 0, 0, t.ImageWidth, t.ImageHeight, x, y, layer, 255, 0xFFFFFF, 0, mirror, 0);
  }

  test::TempProgramFolder folder_;
  std::unique_ptr<TDDDD> display_;
  std::unique_ptr<TAlpha32VEK> drawer_;
  TALTexture red_, blue_, pattern_;
};

TEST_F(SpriteQueueTest, LayersSortAboveCallOrderAndTiesKeepCallOrder) {
  struct Case {
    int red_layer, blue_layer;
    bool red_first;
    uint32_t want;
  };
  // Layer 576000 is a cleared TZahyou's draw order and 511488 is the one at Z 11200. 999948 is
  // 1000000 - 52, the layer of a floating number aged 52. 90 is the layer the court is drawn at in
  // the restore tests.
  const Case cases[] = {
      {5, 5, true, kBlue},  // tie: the later call is on top
      {5, 5, false, kRed},
      {6, 5, true, kRed},  // higher layer wins whatever the order
      {5, 6, false, kBlue},
      {576000, 999948, false, kBlue},  // a floating number above the frontmost character
      {999948, 576000, true, kRed},
      {90, 511488, false, kBlue},  // characters above the court
  };
  for (const Case& c : cases) {
    if (c.red_first) {
      DrawAt(red_, 0, 0, c.red_layer);
      DrawAt(blue_, 0, 0, c.blue_layer);
    } else {
      DrawAt(blue_, 0, 0, c.blue_layer);
      DrawAt(red_, 0, 0, c.red_layer);
    }
    drawer_->Flush();
    EXPECT_EQ(At(1, 1), c.want) << c.red_layer << " / " << c.blue_layer;
    // Flush empties the queue, so each case starts from zero entries.
    EXPECT_EQ(drawer_->Count(), 0);
  }
}

TEST_F(SpriteQueueTest, AFullQueueDropsTheExtraDraws) {
  // Fills the queue exactly to its 10000 capacity. The two later draws are counted in
  // DroppedDraws, and the red draws still flush.
  for (int i = 0; i < 10000; ++i)
    DrawAt(red_, 0, 0, 1);
  DrawAt(blue_, 0, 0, 2);  // beyond the capacity: dropped, not written past the queue
  DrawAt(blue_, 0, 0, 2);
  EXPECT_EQ(drawer_->Count(), 10000);
  EXPECT_EQ(drawer_->DroppedDraws(), 2u);
  drawer_->Flush();
  EXPECT_EQ(At(0, 0), kRed);
}

TEST_F(SpriteQueueTest, DrawsWithNothingToBlitFromQueueNothing) {
  TALTexture never_loaded;
  DrawAt(never_loaded, 0, 0, 1);
  // red_ was loaded without a mirrored copy, so mirror 1 on it queues nothing, just like a texture
  // that was never loaded or whose load failed.
  DrawAt(red_, 0, 0, 1, /*mirror=*/1);  // no mirrored copy was made
  EXPECT_EQ(drawer_->Count(), 0);
  TALTexture failed;
  EXPECT_FALSE(drawer_->LoadTexture(failed, "data\\missing.png"));
  DrawAt(failed, 0, 0, 1);
  EXPECT_EQ(drawer_->Count(), 0);
}

TEST_F(SpriteQueueTest, ATextureFreedOrRemadeBeforeTheFlushIsSkipped) {
  display_->BackBuffer()->Fill({0, 0, 32, 16}, 0);
  DrawAt(red_, 0, 0, 1);
  // The red draw is queued before FreeTexture and the blue one before a forced reload. At Flush
  // both entries refer to surfaces that are gone, so both are counted as skipped instead of drawn.
  drawer_->FreeTexture(red_);
  DrawAt(blue_, 8, 0, 1);
  ASSERT_TRUE(
      drawer_->LoadTexture(blue_, "data\\blue.png", true, false, 0, kmOpaque, -1));  // forced
  drawer_->Flush();
  EXPECT_EQ(At(1, 1), 0u);
  EXPECT_EQ(At(9, 1), 0u);
  EXPECT_EQ(drawer_->SkippedBlits(), 2u);
}

TEST_F(SpriteQueueTest, AnEmptyFrameLeavesTheBackBufferAsItWas) {
  DrawAt(red_, 0, 0, 1);
  // The second Flush has an empty queue and must not clear or overwrite the back buffer.
  drawer_->Flush();
  drawer_->Flush();
  EXPECT_EQ(At(0, 0), kRed);
}

TEST_F(SpriteQueueTest, ASpriteHalfOffScreenShowsTheMatchingPart) {
  display_->BackBuffer()->Fill({0, 0, 32, 16}, 0);
  // At x -2 the two leftmost source columns fall off screen. Window column 0 shows source column
  // 2, and column 2 stays black because the sprite ends at x 1.
  DrawAt(pattern_, -2, 0, 1);
  drawer_->Flush();
  EXPECT_EQ(At(0, 0), Pattern(2, 0));
  EXPECT_EQ(At(1, 1), Pattern(3, 1));
  EXPECT_EQ(At(2, 0), 0u);
}

TEST_F(SpriteQueueTest, MirrorOneFlipsInPlaceAndOtherValuesDrawUpright) {
  // Mirror 1 reverses the columns within the same 4 x 2 box, so window x 4 + x shows source column
  // 3 - x; mirror 2 draws the same as 0.
  DrawAt(pattern_, 4, 4, 1, 1);
  DrawAt(pattern_, 12, 4, 1, 2);
  drawer_->Flush();
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(At(4 + x, 4), Pattern(3 - x, 0));
    EXPECT_EQ(At(12 + x, 5), Pattern(x, 1));
  }
  // A part of the sheet mirrored: columns 1..2 flipped at the same place.
  drawer_->DrawAt(pattern_, 1, 0, 2, 1, 20, 4, 1, 255, 0, 0, 1, 0);
  drawer_->Flush();
  EXPECT_EQ(At(20, 4), Pattern(2, 0));
  EXPECT_EQ(At(21, 4), Pattern(1, 0));
}

TEST_F(SpriteQueueTest, AlphaColourAndBlendDoNotChangeThePicture) {
  DrawAt(pattern_, 0, 0, 1);
  drawer_->Flush();
  const std::vector<uint32_t> plain(display_->BackBuffer()->Bits(),
                                    display_->BackBuffer()->Bits() + 32 * 16);
  display_->BackBuffer()->Fill({0, 0, 32, 16}, 0);
  // Alpha 0, colour 0x123456 and blend 7 give the same pixels as the plain draw, and the colour
  // rectangle adds none, so both frames must be equal.
  drawer_->DrawAt(pattern_, 0, 0, 4, 2, 0, 0, 1, 0, 0x123456, 7, 0, 0);
  drawer_->DrawColorRect(32, 16, 16, 8, 5, 128, 0, 1, false);  // a fade draws nothing
  drawer_->Flush();
  const std::vector<uint32_t> odd(display_->BackBuffer()->Bits(),
                                  display_->BackBuffer()->Bits() + 32 * 16);
  EXPECT_EQ(plain, odd);
}

TEST_F(SpriteQueueTest, ModeFiveSwapsTheBoxAboutTheTopLeftCorner) {
  TALTexture sheet;
  folder_.Write("data\\sheet.png", platform::EncodePng(test::TrueColour(32, 16, 24, Pattern)));
  ASSERT_TRUE(drawer_->LoadTexture(sheet, "data\\sheet.png", false, false, 0, kmOpaque, -1));
  // Mode 5 with a 32 x 16 source at (100, 50) puts the far corner at (116, 82): width and height
  // swap about the top-left corner.
  drawer_->DrawQuadAt(sheet, 0, 0, 32, 16, 100, 50, 1, 255, 0, 0, 0, false, 1, 1, 5);
  ASSERT_EQ(drawer_->Count(), 1);
  const TALTDrawEntry& e = drawer_->Entry(0);
  EXPECT_FLOAT_EQ(e.X[0], 100);
  EXPECT_FLOAT_EQ(e.Y[0], 50);
  EXPECT_FLOAT_EQ(e.X[3], 116);
  EXPECT_FLOAT_EQ(e.Y[3], 82);
  drawer_->ClearQueue();
}

// An odd width drawn about a centre gives half-pixel corners; they round to
// even, so the blit is one pixel wider or narrower by the centre's parity.
TEST_F(SpriteQueueTest, HalfPixelCornersRoundToEven) {
  struct Case {
    int centre_x;
    int left, right;  // covered window columns [left, right)
    std::vector<int> source_columns;
  };
  const Case cases[] = {
      {10, 8, 12, {0, 0, 1, 2}},  // 8.5 -> 8, 11.5 -> 12: stretched
      {11, 10, 12, {0, 1}},       // 9.5 -> 10, 12.5 -> 12: squeezed
  };
  for (const Case& c : cases) {
    display_->BackBuffer()->Fill({0, 0, 32, 16}, 0);
    drawer_->Draw(pattern_, 0, 0, 3, 2, c.centre_x, 4, 1, 255, 0, 0, 0, 0);
    drawer_->Flush();
    // Also checks one column on each side of the covered span, which must stay black.
    for (int x = c.left - 1; x <= c.right; ++x) {
      const bool inside = x >= c.left && x < c.right;
      EXPECT_EQ(At(x, 3), inside ? Pattern(c.source_columns[x - c.left], 0) : 0u)
          << "centre " << c.centre_x << " x " << x;
    }
  }
}

TEST_F(SpriteQueueTest, ScrollMovesVekDrawsOnly) {
  // After SetScroll(3, 2), DrawAt moves by -3 in x and +2 in y. Draw centres the 4-wide box at 10
  // and then scrolls, giving 10 - 2 - 3 = 5. DrawWhole stays at the origin.
  drawer_->SetScroll(3, 2);
  drawer_->DrawAt(red_, 0, 0, 4, 4, 10, 5, 1, 255, 0, 0, 0, 0);
  drawer_->Draw(red_, 0, 0, 4, 4, 10, 5, 1, 255, 0, 0, 0, 0);
  drawer_->DrawWhole(pattern_, 1, 255, 0, 0);
  ASSERT_EQ(drawer_->Count(), 3);
  EXPECT_FLOAT_EQ(drawer_->Entry(0).X[0], 7);  // X - ScrollX
  EXPECT_FLOAT_EQ(drawer_->Entry(0).Y[0], 7);  // Y + ScrollY
  EXPECT_FLOAT_EQ(drawer_->Entry(1).X[0], 5);  // centred
  EXPECT_FLOAT_EQ(drawer_->Entry(2).X[0], 0);  // whole image at the origin
  EXPECT_FLOAT_EQ(drawer_->Entry(2).X[3], 4);
  drawer_->ClearQueue();
}

// Reruns the fixture at scale 2: a 64 x 32 window, with each source pixel covering 2 x 2 window
// pixels.
class SpriteQueueScale2Test : public SpriteQueueTest {
 protected:
  void SetUp() override { SetUpScale(2); }
};

TEST_F(SpriteQueueScale2Test, DrawAtOriginCoversTwiceTheSizeInWindowPixels) {
  display_->BackBuffer()->Fill({0, 0, 64, 32}, 0);
  DrawAt(pattern_, 0, 0, 1);
  drawer_->Flush();
  // Window pixel (x, y) shows source (x / 2, y / 2); the 4 x 2 sheet ends at x 8 and y 4.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(At(x, y), Pattern(x / 2, y / 2)) << x << "," << y;
  EXPECT_EQ(At(8, 0), 0u);
  EXPECT_EQ(At(0, 4), 0u);
}

TEST_F(SpriteQueueScale2Test, MirroredCopyKeepsTheRightmostPixelLeftmost) {
  // Mirrored at scale 2, source column 3 fills window columns 0 and 1, and source column 0 lands
  // at column 7.
  DrawAt(pattern_, 0, 0, 1, 1);
  drawer_->Flush();
  EXPECT_EQ(At(0, 0), Pattern(3, 0));
  EXPECT_EQ(At(1, 1), Pattern(3, 0));
  EXPECT_EQ(At(7, 0), Pattern(0, 0));
}

}  // namespace
}  // namespace qx
