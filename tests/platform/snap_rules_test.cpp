// How a moved or sized window comes to rest against the work area's edges and
// the other game windows' within six pixels.
#include "platform/snap_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// A work area above a panel of 28 pixels, and one other game window.
constexpr ScreenRect kWorkArea{0, 0, 1024, 740};
// Right edge 612 and bottom 400 are the edges the window cases snap onto.
constexpr ScreenRect kOther{100, 100, 612, 400};
// A window just left of the work area whose right edge comes near a moved window's left.
constexpr ScreenRect kLeftOfScreen{-500, 100, 3, 400};

// Compares field by field so a failure names the wrong edge and the case.
void ExpectRect(const ScreenRect& got, const ScreenRect& want, const char* what) {
  EXPECT_EQ(got.left, want.left) << what;
  EXPECT_EQ(got.top, want.top) << what;
  EXPECT_EQ(got.right, want.right) << what;
  EXPECT_EQ(got.bottom, want.bottom) << what;
}

TEST(SnapMovingRect, AMovedWindowRestsOnTheEdgesWithinReach) {
  struct TCase {
    const char* What;
    ScreenRect Moved;
    std::vector<ScreenRect> Others;
    ScreenRect Rests;
  };
  // Reach is six pixels. A right edge at 1018 is six from 1024, so the window moves to 724..1024.
  // At 1017 it is seven away and stays put. A move keeps the size: bottom 735 goes to 740 and top
  // 636 goes to 641.
  const std::vector<TCase> cases = {
      {"far from every edge: where it was", {300, 500, 600, 600}, {kOther}, {300, 500, 600, 600}},
      {"near the work area's left edge", {4, 500, 304, 600}, {kOther}, {0, 500, 300, 600}},
      {"a little past the left edge", {-5, 500, 295, 600}, {kOther}, {0, 500, 300, 600}},
      {"six pixels off the right edge", {718, 500, 1018, 600}, {}, {724, 500, 1024, 600}},
      {"seven pixels off: not within reach", {717, 500, 1017, 600}, {}, {717, 500, 1017, 600}},
      {"near the top and the left edges", {3, 2, 303, 102}, {}, {0, 0, 300, 100}},
      {"near the bottom above the panel", {300, 636, 600, 735}, {}, {300, 641, 600, 740}},
      {"beside a window: its left on the window's right",
       {615, 150, 915, 350},
       {kOther},
       {612, 150, 912, 350}},
      {"below a window: top on its bottom, left on its left",
       {105, 404, 505, 604},
       {kOther},
       {100, 400, 500, 600}},
      {"far below a window: no pair, though the columns match",
       {100, 420, 500, 620},
       {kOther},
       {100, 420, 500, 620}},
      {"the work area's edge comes before a window's",
       {5, 150, 305, 350},
       {kLeftOfScreen},
       {0, 150, 300, 350}},
  };
  // Each case is checked on its own against the same work area.
  for (const TCase& c : cases) {
    ExpectRect(SnapMovingRect(c.Moved, kWorkArea, c.Others), c.Rests, c.What);
  }
}

TEST(SnapSizingRect, OnlyTheDraggedEdgesSnap) {
  struct TCase {
    const char* What;
    ScreenRect Sized;
    SizingEdges Dragged;
    ScreenRect Rests;
  };
  // The flags are left, top, right, bottom, in that order, judging by kLeft and kBottom.
  constexpr SizingEdges kLeft{true, false, false, false};
  constexpr SizingEdges kRight{false, false, true, false};
  constexpr SizingEdges kBottom{false, false, false, true};
  constexpr SizingEdges kBottomRight{false, false, true, true};
  // Sizing moves only the dragged edges and changes the size. A right edge at 1030 is six past
  // 1024 and is pulled back to it. A left edge at 3 that is not dragged stays at 3.
  const std::vector<TCase> cases = {
      {"right edge near the work area's", {500, 300, 1019, 500}, kRight, {500, 300, 1024, 500}},
      {"right edge dragged past the work area's",
       {500, 300, 1030, 500},
       kRight,
       {500, 300, 1024, 500}},
      {"left edge near a window's right", {616, 150, 900, 350}, kLeft, {612, 150, 900, 350}},
      {"bottom edge onto a window's top", {150, 20, 400, 96}, kBottom, {150, 20, 400, 100}},
      {"a near edge that is not dragged stays", {3, 300, 500, 500}, kRight, {3, 300, 500, 500}},
      {"corner: both dragged edges", {500, 300, 1020, 737}, kBottomRight, {500, 300, 1024, 740}},
      {"nothing within reach", {300, 200, 700, 600}, kBottomRight, {300, 200, 700, 600}},
  };
  // Every sizing case sees kOther as the only other window.
  const std::vector<ScreenRect> others = {kOther};
  for (const TCase& c : cases) {
    ExpectRect(SnapSizingRect(c.Sized, c.Dragged, kWorkArea, others), c.Rests, c.What);
  }
}

}  // namespace
}  // namespace platform
