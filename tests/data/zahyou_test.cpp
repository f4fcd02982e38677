/*
 * Checks TZahyou's draw-order key and its facing setters on cleared values. The key falls as Z
 * grows and adds Tie. SetFacingX and ResetFacing ignore a code outside their set, while SetFacingZ
 * folds one to fzAcross. Clear resets position, counters and facing.
 */
#include "data/zahyou.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(Zahyou, DrawOrderPutsNearerObjectsLater) {
  TZahyou z;
  z.Clear();
  // The expected values fit (1000 - Z / 100) * 576 + Tie: Z 0 gives 1000 * 576 = 576000, and Z
  // 11200 gives 888 * 576 = 511488.
  EXPECT_EQ(z.DrawOrder(), 576000);
  z.Z = 11200;
  EXPECT_EQ(z.DrawOrder(), 511488);
  z.Z = 199;  // truncates to pixel row 1
  z.Tie = 3;
  EXPECT_EQ(z.DrawOrder(), 999 * 576 + 3);
}

TEST(Zahyou, FacingSettersIgnoreOrFoldOtherValues) {
  constexpr uint8_t kNoFacing = 7;  // no facing code
  TZahyou z;
  z.Clear();
  EXPECT_EQ(z.FacingX, fxLeft);
  EXPECT_EQ(z.FacingZ, fzAcross);
  EXPECT_EQ(z.FacingSign(), -1);
  z.SetFacingX(fxRight);
  z.SetFacingX(kNoFacing);
  EXPECT_EQ(z.FacingX, fxRight);
  EXPECT_EQ(z.FacingSign(), 1);
  z.SetFacingZ(fzFar);
  EXPECT_EQ(z.FacingZ, fzFar);
  z.SetFacingZ(kNoFacing);
  EXPECT_EQ(z.FacingZ, fzAcross);
  z.ResetFacing(fxRight);
  EXPECT_EQ(z.BaseFacing, fxRight);
  z.ResetFacing(kNoFacing);  // keeps BaseFacing and FacingX
  EXPECT_EQ(z.BaseFacing, fxRight);
  EXPECT_EQ(z.FacingX, fxRight);
  z.X = 5;
  z.BrakeCount = 2;
  z.Clear();
  EXPECT_EQ(z.X, 0);
  EXPECT_EQ(z.BrakeCount, 0);
  EXPECT_EQ(z.BaseFacing, fxLeft);
}

}  // namespace
}  // namespace qx
