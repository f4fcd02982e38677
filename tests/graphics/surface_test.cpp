// Pixel-exact checks of the surface blitter on small surfaces.
#include "graphics/display_surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qx {
namespace {

// A W x H surface whose pixel (x, y) holds 0x100 * y + x + 1 (never 0).
void FillNumbered(TDDDDGenSurface& s) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      s.SetPixel(x, y, 0x100u * y + x + 1);
}

std::vector<uint32_t> Pixels(const TDDDDGenSurface& s) {
  // Copies Width * Height values starting at Bits(), row by row, so two surfaces compare as flat
  // vectors.
  return std::vector<uint32_t>(s.Bits(), s.Bits() + s.Width() * s.Height());
}

TEST(SurfaceBlit, OneToOneCopiesTheSourceRectangle) {
  TDDDDGenSurface src(4, 4), dst(6, 6);
  FillNumbered(src);
  // Rectangles run Left, Top, Right, Bottom, with Right and Bottom exclusive. Here a 2 x 2 block
  // of the source at (1, 2) lands at (2, 1).
  ASSERT_EQ(src.StretchDraw(dst, {2, 1, 4, 3}, {1, 2, 3, 4}, 0), kSurfaceOk);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 2 && x < 4 && y >= 1 && y < 3;
      // Worked example: target (2, 1) reads source (1, 2), which holds 0x100 * 2 + 1 + 1 = 0x202.
      // Pixels outside the block must stay 0.
      const uint32_t want = inside ? 0x100u * (y - 1 + 2) + (x - 2 + 1) + 1 : 0u;
      EXPECT_EQ(dst.GetPixel(x, y), want) << x << "," << y;
    }
}

// A blit limited to a window writes, inside it, the very pixels of the whole
// blit (stretched, shrunk, mirrored, partly off the target) and nothing outside.
TEST(SurfaceBlit, AWindowedBlitWritesTheWholeBlitsPixelsInsideTheWindowOnly) {
  constexpr int kSize = 12;
  struct Case {
    const char* name;
    TDrawRect dest;
    TDrawRect src;
    uint32_t flags;
    TDrawRect window;
  };
  const Case cases[] = {
      {"one to one", {1, 1, 5, 5}, {0, 0, 4, 4}, 0, {2, 0, 4, 3}},
      {"stretched by three", {0, 0, 12, 9}, {1, 1, 5, 4}, 0, {5, 4, 10, 8}},
      {"shrunk", {2, 2, 5, 5}, {0, 0, 8, 8}, 0, {3, 3, 4, 12}},
      {"mirrored",
       {0, 3, 8, 7},
       {0, 0, 4, 2},
       kBlitMirrorLeftRight | kBlitMirrorUpDown,
       {1, 4, 6, 6}},
      {"partly off the target", {-5, -3, 9, 7}, {0, 0, 7, 5}, 0, {0, 0, 3, 12}},
      {"window past the blit", {4, 4, 6, 6}, {0, 0, 2, 2}, 0, {0, 0, 12, 12}},
      {"empty window", {0, 0, 12, 12}, {0, 0, 8, 8}, 0, {6, 6, 6, 9}},
  };
  for (const Case& c : cases) {
    // Fresh zeroed surfaces for each case, so any non-zero pixel in part was written by the
    // windowed blit.
    TDDDDGenSurface src(8, 8), whole(kSize, kSize), part(kSize, kSize);
    FillNumbered(src);
    ASSERT_EQ(src.StretchDraw(whole, c.dest, c.src, c.flags), kSurfaceOk) << c.name;
    ASSERT_EQ(src.StretchDrawWithin(part, c.dest, c.src, c.flags, c.window), kSurfaceOk) << c.name;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const bool inside =
            x >= c.window.Left && x < c.window.Right && y >= c.window.Top && y < c.window.Bottom;
        // Inside the window, part must match the unwindowed blit exactly. Outside it, part must
        // still be 0.
        EXPECT_EQ(part.GetPixel(x, y), inside ? whole.GetPixel(x, y) : 0u)
            << c.name << " at " << x << "," << y;
      }
  }
}

TEST(SurfaceBlit, ColourKeySkipsKeyedPixelsOnlyWhenAsked) {
  TDDDDGenSurface src(2, 1), dst(2, 1);
  src.SetPixel(0, 0, 0x00FF00FF);
  src.SetPixel(1, 0, 0x00123456);
  src.SetColorKey(0x00FF00FF);
  dst.Fill({0, 0, 2, 1}, 0x00777777);
  // With kBlitKeySrc, the keyed pixel leaves the target's grey untouched. Without the flag, the
  // blit at 244 copies the key colour through.
  src.StretchDraw(dst, {0, 0, 2, 1}, {0, 0, 2, 1}, kBlitKeySrc);
  EXPECT_EQ(dst.GetPixel(0, 0), 0x00777777u);
  EXPECT_EQ(dst.GetPixel(1, 0), 0x00123456u);
  src.StretchDraw(dst, {0, 0, 2, 1}, {0, 0, 2, 1}, 0);
  EXPECT_EQ(dst.GetPixel(0, 0), 0x00FF00FFu);
}

TEST(SurfaceBlit, StretchByTwoMakesTwoByTwoBlocks) {
  TDDDDGenSurface src(2, 2), dst(4, 4);
  FillNumbered(src);
  src.StretchDraw(dst, {0, 0, 4, 4}, {0, 0, 2, 2}, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(dst.GetPixel(x, y), src.GetPixel(x / 2, y / 2));
  // Shrinking samples src = left + dx * SrcW / DestW.
  TDDDDGenSurface big(4, 1), small(2, 1);
  FillNumbered(big);
  // Shrinking by half: target x = 1 samples 0 + 1 * 4 / 2 = 2, so source pixels 1 and 3 are
  // skipped.
  big.StretchDraw(small, {0, 0, 2, 1}, {0, 0, 4, 1}, 0);
  EXPECT_EQ(small.GetPixel(0, 0), big.GetPixel(0, 0));
  EXPECT_EQ(small.GetPixel(1, 0), big.GetPixel(2, 0));
}

TEST(SurfaceBlit, MirrorFlagsFlipTheSource) {
  TDDDDGenSurface src(3, 2), dst(3, 2);
  FillNumbered(src);
  // Left-right mirroring reads source column 2 - x for target column x, and up-down mirroring
  // reads row 1 - y.
  src.StretchDraw(dst, {0, 0, 3, 2}, {0, 0, 3, 2}, kBlitMirrorLeftRight);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(dst.GetPixel(x, y), src.GetPixel(2 - x, y));
  src.StretchDraw(dst, {0, 0, 3, 2}, {0, 0, 3, 2}, kBlitMirrorUpDown);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(dst.GetPixel(x, y), src.GetPixel(x, 1 - y));
}

TEST(SurfaceBlit, ReversedRectanglesAreNormalised) {
  TDDDDGenSurface src(2, 2), a(4, 4), b(4, 4);
  FillNumbered(src);
  src.StretchDraw(a, {1, 1, 3, 3}, {0, 0, 2, 2}, 0);
  // Both rectangles are swapped corner to corner. After normalising they equal the ones used for
  // a, so the two targets must be identical.
  src.StretchDraw(b, {3, 3, 1, 1}, {2, 2, 0, 0}, 0);
  EXPECT_EQ(Pixels(a), Pixels(b));
}

// A 4 x 4 sprite drawn 1:1 at each edge of a 4 x 4 target: the visible part
// shows the matching part of the source, never a squeezed whole.
TEST(SurfaceBlit, ClipsAtEveryEdgeAndCutsTheSourceInProportion) {
  struct Case {
    TDrawRect dest;
  };
  // Each destination overhangs one or two edges. The last two lie wholly outside the target, so
  // every pixel must stay 0.
  const Case cases[] = {
      {{-2, 0, 2, 4}},  {{2, 0, 6, 4}}, {{0, -3, 4, 1}},  {{0, 3, 4, 7}},
      {{-1, -1, 3, 3}}, {{1, 1, 5, 5}}, {{-5, 0, -1, 4}}, {{4, 0, 8, 4}},
  };
  for (const Case& c : cases) {
    TDDDDGenSurface src(4, 4), dst(4, 4);
    FillNumbered(src);
    ASSERT_EQ(src.StretchDraw(dst, c.dest, {0, 0, 4, 4}, 0), kSurfaceOk);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        // Worked example: dest {-2, 0, 2, 4} puts target x = 0 on source x = 2. So the visible
        // half is the source's right half, one to one, and not the whole source squeezed into it.
        const int sx = x - c.dest.Left, sy = y - c.dest.Top;
        const bool inside = sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
        EXPECT_EQ(dst.GetPixel(x, y), inside ? src.GetPixel(sx, sy) : 0u)
            << "dest " << c.dest.Left << "," << c.dest.Top << " at " << x << "," << y;
      }
  }
}

TEST(SurfaceBlit, ABlitLargerThanTheTargetStaysInsideIt) {
  TDDDDGenSurface big(8, 8), small(4, 4);
  FillNumbered(big);
  // An 8 x 8 copy placed at (-2, -2) is one to one, so small (0, 0) shows big (2, 2).
  ASSERT_EQ(big.StretchDraw(small, {-2, -2, 6, 6}, {0, 0, 8, 8}, 0), kSurfaceOk);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(small.GetPixel(x, y), big.GetPixel(x + 2, y + 2)) << x << "," << y;
}

TEST(SurfaceBlit, RefusesSourceRectanglesOutsideTheSurface) {
  // Each rectangle reaches past the 4 x 4 source on one side, except the last, which has zero
  // width.
  const TDrawRect bad[] = {
      {-1, 0, 3, 4}, {0, -1, 4, 3}, {1, 0, 5, 4}, {0, 1, 4, 5}, {4, 0, 8, 4}, {0, 0, 0, 4},
  };
  for (const TDrawRect& s : bad) {
    TDDDDGenSurface src(4, 4), dst(4, 4);
    FillNumbered(src);
    // The destination matches the source's size, using width 4 where the source width is 0, so
    // only the source rectangle can be at fault.
    const TDrawRect dest{0, 0, s.Width() == 0 ? 4 : s.Width(), s.Height()};
    EXPECT_EQ(src.StretchDraw(dst, dest, s, 0), kSurfaceInvalidRect) << s.Left << "," << s.Top;
    EXPECT_EQ(Pixels(dst), std::vector<uint32_t>(16, 0u));
  }
  // A mirrored source past the image is refused the same way.
  TDDDDGenSurface src(4, 4), dst(4, 4);
  // This source is reversed and, once normalised to {-2, 0, 0, 2}, lies left of the image.
  EXPECT_EQ(src.StretchDraw(dst, {0, 0, 2, 2}, {-2, 0, 0, 2}, kBlitMirrorLeftRight),
            kSurfaceInvalidRect);
  // Rectangles at the ends of the integer range are refused before any arithmetic.
  EXPECT_EQ(src.StretchDraw(dst, {INT32_MIN, 0, INT32_MAX, 4}, {0, 0, 4, 4}, 0),
            kSurfaceInvalidRect);
  // Right minus Left here is INT32_MAX - INT32_MIN, which does not fit in a 32-bit int.
  EXPECT_EQ(src.StretchDraw(dst, {0, 0, 4, 4}, {INT32_MIN, 0, INT32_MAX, 4}, 0),
            kSurfaceInvalidRect);
  // None of the refused calls may have written a pixel.
  EXPECT_EQ(Pixels(dst), std::vector<uint32_t>(16, 0u));
}

TEST(SurfaceBlit, LostSurfacesRefuseBlitsUntilRestored) {
  TDDDDGenSurface src(2, 2), dst(2, 2);
  FillNumbered(src);
  src.MarkLost();
  EXPECT_EQ(src.StretchDraw(dst, {0, 0, 2, 2}, {0, 0, 2, 2}, 0), kSurfaceLost);
  // A lost surface can be neither blitted from nor locked.
  EXPECT_FALSE(src.Lock());
  EXPECT_TRUE(src.RestoreIfLost());
  EXPECT_TRUE(src.Restored());
  EXPECT_FALSE(src.RestoreIfLost());  // nothing lost any more
  // Restoring clears the contents, so the callers must redraw what they need.
  EXPECT_EQ(src.GetPixel(0, 0), 0u);  // contents come back cleared
  EXPECT_EQ(src.StretchDraw(dst, {0, 0, 2, 2}, {0, 0, 2, 2}, 0), kSurfaceOk);
}

TEST(SurfacePixels, AccessOutsideTheSurfaceIsRefused) {
  TDDDDGenSurface s(2, 2);
  // Each write falls outside the 2 x 2 surface and is dropped.
  s.SetPixel(-1, 0, 5);
  s.SetPixel(2, 1, 5);
  s.SetPixel(0, 2, 5);
  EXPECT_EQ(Pixels(s), std::vector<uint32_t>(4, 0u));
  EXPECT_EQ(s.GetPixel(7, 7), 0u);
  // The fill rectangle is clipped to column 0, rows 0 and 1, which are the flat indices 0 and 2.
  EXPECT_EQ(s.Fill({-5, -5, 1, 9}, 9), kSurfaceOk);
  EXPECT_EQ(Pixels(s), (std::vector<uint32_t>{9, 0, 9, 0}));
}

TEST(PixelFormat, PacksByChannelMasks) {
  const TPixelFormat rgb565 = TPixelFormat::FromMasks(0, 0xF800, 0x07E0, 0x001F);
  // Arguments are alpha, red, green, blue. Red 255 fills all 5 bits (0xF800), green 128 keeps its
  // top 6 bits, 0x20, shifted to 0x400, and blue 0 adds nothing, giving 0xFC00.
  EXPECT_EQ(rgb565.PackColor(255, 255, 128, 0), 0xFC00u);
  const TPixelFormat x8 = TPixelFormat::X8R8G8B8();
  EXPECT_EQ(x8.PackColor(0xAB, 0x12, 0x34, 0x56), 0x00123456u);  // no alpha mask: alpha dropped
  // A channel wider than 8 bits takes the value in its top 8 bits: full stays nearly full.
  const TPixelFormat ten = TPixelFormat::FromMasks(0, 0x3FF00000, 0x000FFC00, 0x000003FF);
  // Red 255 becomes 255 << 2 = 0x3FC in its 10-bit field, shifted up 20 to 0x3FC00000. Blue 1
  // becomes 1 << 2 = 4.
  EXPECT_EQ(ten.PackColor(0, 255, 0, 1), 0x3FC00004u);
  // The mask covers bits 8 to 17. No right shift is needed for a channel of 8 bits or more, and
  // the 8-bit value sits in the top bits 10 to 17.
  const TChannelDesc wide = ChannelFromMask(0x3FF00);
  EXPECT_EQ(wide.RightShift, 0);
  EXPECT_EQ(wide.LeftShift, 10);
}

}  // namespace
}  // namespace qx
