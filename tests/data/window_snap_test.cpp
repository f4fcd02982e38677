#include "data/window_snap.h"

#include <gtest/gtest.h>

namespace {

TEST(SnapTest, EdgesSnapWithinSixPixels) {
  const qx::TRect t{100, 100, 300, 300};
  struct Case {
    qx::TRect r, snapped;
  };
  const Case cases[] = {
      {{305, 150, 400, 250}, {300, 150, 400, 250}},  // left onto t's right edge
      {{94, 306, 200, 400}, {100, 300, 200, 400}},   // exactly 6 away still snaps
      {{107, 150, 200, 250}, {107, 150, 200, 250}},  // 7 away does not
      {{104, 150, 296, 250}, {100, 150, 300, 250}},  // left to left, right to right
      {{305, 400, 400, 500}, {305, 400, 400, 500}},  // too far below to snap sideways
  };
  for (const Case& c : cases) {
    qx::TRect r = c.r;
    qx::SnapEdges(t, r);
    EXPECT_EQ(r.left, c.snapped.left) << c.r.left << "," << c.r.top;
    EXPECT_EQ(r.top, c.snapped.top) << c.r.left << "," << c.r.top;
    EXPECT_EQ(r.right, c.snapped.right) << c.r.left << "," << c.r.top;
    EXPECT_EQ(r.bottom, c.snapped.bottom) << c.r.left << "," << c.r.top;
  }
}

TEST(SnapTest, MovesAndSizing) {
  const qx::TRect t{100, 100, 300, 300};
  qx::TRect r{303, 150, 403, 250};
  EXPECT_TRUE(qx::SnapMoveX(t, r));
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.right, 400);
  qx::TRect below{303, 400, 403, 500};
  EXPECT_FALSE(qx::SnapMoveX(t, below));
  qx::TRect y{150, 96, 250, 196};
  EXPECT_TRUE(qx::SnapMoveY(t, y));
  EXPECT_EQ(y.top, 100);
  EXPECT_EQ(y.bottom, 200);

  const qx::TRect work{0, 0, 1000, 700};
  const std::vector<qx::TRect> others = {t};
  qx::TRect moving{303, 150, 403, 250};
  qx::SnapMovingRect(work, others, moving);  // no work-area edge near: the other window
  EXPECT_EQ(moving.left, 300);
  EXPECT_EQ(moving.top, 150);
  qx::TRect at_edge{3, 150, 103, 250};
  qx::SnapMovingRect(work, others, at_edge);  // the work area first
  EXPECT_EQ(at_edge.left, 0);
  EXPECT_EQ(at_edge.right, 100);

  // Only the dragged edges move: bottom-right (8) takes right and bottom.
  qx::TRect sizing{303, 150, 500, 695};
  qx::SnapSizingRect(work, others, sizing, 8);
  EXPECT_EQ(sizing.left, 303);
  EXPECT_EQ(sizing.bottom, 700);
  qx::TRect left_edge{303, 150, 500, 695};
  qx::SnapSizingRect(work, others, left_edge, 1);
  EXPECT_EQ(left_edge.left, 300);
  EXPECT_EQ(left_edge.bottom, 695);
}

}  // namespace
