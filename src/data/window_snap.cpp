/*
 * Snaps a window rectangle onto the work area and other windows when one of its edges comes within
 * 6 pixels of one of theirs. Sizing snaps single edges of a copy with SnapEdges and keeps only the
 * dragged ones. Moving shifts the whole rectangle through SnapMoveX and SnapMoveY, which keeps its
 * size.
 */
#include "data/window_snap.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace qx {

namespace {

constexpr int64_t kSnapDistance = 6;

// Brings a 64-bit edge sum back into int32 range, so a shift near the limits saturates instead of
// wrapping.
int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Inclusive: edges 6 apart are near, 7 apart are not. The difference is taken in 64 bits, so no
// two int32 edges can overflow it.
bool Near(int32_t a, int32_t b) {
  return std::llabs(static_cast<int64_t>(a) - static_cast<int64_t>(b)) <= kSnapDistance;
}

// R overlaps T vertically, allowing 6 pixels of gap.
bool OverlapsVertically(const TRect& t, const TRect& r) {
  return static_cast<int64_t>(r.bottom) + kSnapDistance >= t.top &&
         static_cast<int64_t>(r.top) - kSnapDistance <= t.bottom;
}

bool OverlapsHorizontally(const TRect& t, const TRect& r) {
  return static_cast<int64_t>(r.right) + kSnapDistance >= t.left &&
         static_cast<int64_t>(r.left) - kSnapDistance <= t.right;
}

}  // namespace

void SnapEdges(const TRect& t, TRect& r) {
  if (OverlapsVertically(t, r)) {
    // The same-side edge is tried first, so when both edges of t are near, left goes to left.
    // Example: with t at 100..500, r.left 104 becomes 100 and r.left 497 becomes 500.
    if (Near(r.left, t.left)) {
      r.left = t.left;
    } else if (Near(r.left, t.right)) {
      r.left = t.right;
    }
    if (Near(r.right, t.right)) {
      r.right = t.right;
    } else if (Near(r.right, t.left)) {
      r.right = t.left;
    }
  }
  if (OverlapsHorizontally(t, r)) {
    if (Near(r.top, t.top)) {
      r.top = t.top;
    } else if (Near(r.top, t.bottom)) {
      r.top = t.bottom;
    }
    if (Near(r.bottom, t.bottom)) {
      r.bottom = t.bottom;
    } else if (Near(r.bottom, t.top)) {
      r.bottom = t.top;
    }
  }
}

namespace {

// Shifts the pair (lo, hi) by the first offset in `offsets` within 6 pixels.
bool ShiftByFirstNear(const std::array<int64_t, 4>& offsets, int32_t& lo, int32_t& hi) {
  // Array order is the priority. Both edges move by the same d, so the width is kept unless the
  // clamp bites.
  for (const int64_t d : offsets) {
    if (std::llabs(d) <= kSnapDistance) {
      lo = ClampToInt32(lo + d);
      hi = ClampToInt32(hi + d);
      return true;
    }
  }
  return false;
}

}  // namespace

bool SnapMoveX(const TRect& t, TRect& r) {
  if (!OverlapsVertically(t, r)) {
    return false;
  }
  // Example: t.left 100 and r at 103..403 give d = -3 first, so r becomes 100..400.
  const std::array<int64_t, 4> offsets = {
      static_cast<int64_t>(t.left) - r.left, static_cast<int64_t>(t.right) - r.right,
      static_cast<int64_t>(t.right) - r.left, static_cast<int64_t>(t.left) - r.right};
  return ShiftByFirstNear(offsets, r.left, r.right);
}

bool SnapMoveY(const TRect& t, TRect& r) {
  if (!OverlapsHorizontally(t, r)) {
    return false;
  }
  const std::array<int64_t, 4> offsets = {
      static_cast<int64_t>(t.top) - r.top, static_cast<int64_t>(t.bottom) - r.bottom,
      static_cast<int64_t>(t.bottom) - r.top, static_cast<int64_t>(t.top) - r.bottom};
  return ShiftByFirstNear(offsets, r.top, r.bottom);
}

void SnapSizingRect(const TRect& work_area, std::span<const TRect> other_windows, TRect& rect,
                    int32_t edge) {
  // Working on a copy keeps the undragged edges where they were. Each snap starts from the
  // previous result, so a later window can pull an edge further.
  TRect snapped = rect;
  SnapEdges(work_area, snapped);
  for (const TRect& other : other_windows) {
    SnapEdges(other, snapped);
  }
  if (edge == 1 || edge == 4 || edge == 7) {
    rect.left = snapped.left;
  }
  if (edge == 2 || edge == 5 || edge == 8) {
    rect.right = snapped.right;
  }
  if (edge == 3 || edge == 4 || edge == 5) {
    rect.top = snapped.top;
  }
  if (edge == 6 || edge == 7 || edge == 8) {
    rect.bottom = snapped.bottom;
  }
}

void SnapMovingRect(const TRect& work_area, std::span<const TRect> other_windows, TRect& rect) {
  // The work area wins over windows, and only the first window that snaps counts. Y runs after X
  // has moved rect, so its overlap check sees the shifted rectangle.
  if (!SnapMoveX(work_area, rect)) {
    for (const TRect& other : other_windows) {
      if (SnapMoveX(other, rect)) {
        break;
      }
    }
  }
  if (!SnapMoveY(work_area, rect)) {
    for (const TRect& other : other_windows) {
      if (SnapMoveY(other, rect)) {
        break;
      }
    }
  }
}

}  // namespace qx
