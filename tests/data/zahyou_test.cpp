#include "data/zahyou.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(Zahyou, DrawOrderPutsNearerObjectsLater) {
  TZahyou z;
  z.Clear();
  EXPECT_EQ(z.DrawOrder(), 576000);
  z.Z = 11200;
  EXPECT_EQ(z.DrawOrder(), 511488);
  z.Z = 199;  // truncates to pixel row 1
  z.Tie = 3;
  EXPECT_EQ(z.DrawOrder(), 999 * 576 + 3);
}

TEST(Zahyou, FacingSettersIgnoreOrFoldOtherValues) {
  TZahyou z;
  z.Clear();
  EXPECT_EQ(z.FacingX, 0);
  EXPECT_EQ(z.FacingZ, 1);
  EXPECT_EQ(z.FacingSign(), -1);
  z.SetFacingX(1);
  z.SetFacingX(7);
  EXPECT_EQ(z.FacingX, 1);
  EXPECT_EQ(z.FacingSign(), 1);
  z.SetFacingZ(2);
  EXPECT_EQ(z.FacingZ, 2);
  z.SetFacingZ(7);
  EXPECT_EQ(z.FacingZ, 1);
  z.ResetFacing(1);
  EXPECT_EQ(z.BaseFacing, 1);
  z.ResetFacing(5);  // keeps BaseFacing and FacingX
  EXPECT_EQ(z.BaseFacing, 1);
  EXPECT_EQ(z.FacingX, 1);
  z.X = 5;
  z.BrakeCount = 2;
  z.Clear();
  EXPECT_EQ(z.X, 0);
  EXPECT_EQ(z.BrakeCount, 0);
  EXPECT_EQ(z.BaseFacing, 0);
}

}  // namespace
}  // namespace qx
