// Window edges that jump onto the work area and onto other windows when
// they come within a few pixels.
#pragma once

#include <cstdint>
#include <span>

namespace qx {

// A window rectangle in screen pixels (right and bottom exclusive, as the desktop gives them).
struct TRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// Edges of r within 6 pixels of an edge of t jump onto it (left to left, else
// to right; right to right, else to left; the same vertically), each axis only
// when the rectangles overlap within 6 pixels on the other axis.
void SnapEdges(const TRect& t, TRect& r);

// Shifts r horizontally so that one of its edges meets an edge of t within 6
// pixels (left-left, right-right, left-right, right-left); true when shifted.
bool SnapMoveX(const TRect& t, TRect& r);

// The same vertically (top-top, bottom-bottom, top-bottom, bottom-top).
bool SnapMoveY(const TRect& t, TRect& r);

// While a window is being resized: snaps a copy of rect to the work area, then
// to every other visible window, and takes over only the dragged edges
// (edge 1-8 as the desktop numbers them: left 1,4,7; right 2,5,8; top 3,4,5; bottom 6,7,8).
void SnapSizingRect(const TRect& work_area, std::span<const TRect> other_windows, TRect& rect,
                    int32_t edge);

// While a window is being moved: horizontally onto the work area, else onto the
// first other window that snaps; vertically the same, separately.
void SnapMovingRect(const TRect& work_area, std::span<const TRect> other_windows, TRect& rect);

}  // namespace qx
