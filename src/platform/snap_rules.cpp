/*
 * Snaps a window rectangle to the work area and to the other windows' edges. Sizing snaps a copy
 * edge by edge through SnapEdges and keeps only the dragged edges. Moving shifts the whole
 * rectangle through SnapMoveX and SnapMoveY, each axis on its own: the work area first, then the
 * others in order until one snaps.
 */
#include "platform/snap_rules.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {

// The reach is inclusive: 100 and 106 are near, 100 and 107 are not.
bool Near(int32_t a, int32_t b) {
  return std::abs(a - b) <= kSnapReach;
}

// R's rows meet Target's rows, or come within reach of them.
bool BesideVertically(const ScreenRect& target, const ScreenRect& r) {
  // The reach pads the test, so a window ending just above Target still counts: with Target's top
  // at 100, a bottom at 95 passes because 95 + 6 >= 100.
  return r.bottom + kSnapReach >= target.top && r.top - kSnapReach <= target.bottom;
}

// R's columns meet Target's columns, or come within reach of them.
bool BesideHorizontally(const ScreenRect& target, const ScreenRect& r) {
  return r.right + kSnapReach >= target.left && r.left - kSnapReach <= target.right;
}

// Puts Edge on First when within reach, else on Second when within reach.
void SnapEdge(int32_t& edge, int32_t first, int32_t second) {
  // The same-side edge is tried first, so it wins when a narrow Target brings both edges within
  // reach.
  if (Near(edge, first)) {
    edge = first;
  } else if (Near(edge, second)) {
    edge = second;
  }
}

// The first (edge, target edge) pair within reach: how far to shift; false when none is.
bool FirstShift(const std::array<std::pair<int32_t, int32_t>, 4>& pairs, int32_t& shift) {
  for (const auto& [edge, to] : pairs) {
    if (Near(edge, to)) {
      // With r.left at 3 and target.left at 0, the shift is -3.
      shift = to - edge;
      return true;
    }
  }
  return false;
}

}  // namespace

void SnapEdges(const ScreenRect& target, ScreenRect& r) {
  // Left and right edges snap only when the rows meet, so a window far above Target never takes
  // its columns.
  if (BesideVertically(target, r)) {
    SnapEdge(r.left, target.left, target.right);
    SnapEdge(r.right, target.right, target.left);
  }
  if (BesideHorizontally(target, r)) {
    SnapEdge(r.top, target.top, target.bottom);
    SnapEdge(r.bottom, target.bottom, target.top);
  }
}

ScreenRect SnapSizingRect(ScreenRect rect, SizingEdges dragged, const ScreenRect& work_area,
                          std::span<const ScreenRect> others) {
  // Undragged edges stay where they were, even when they happen to lie near another edge.
  ScreenRect snapped = rect;
  SnapEdges(work_area, snapped);
  for (const ScreenRect& other : others) {
    // A later window can move an edge that an earlier one already snapped; the last window within
    // reach wins.
    SnapEdges(other, snapped);
  }
  if (dragged.left) {
    rect.left = snapped.left;
  }
  if (dragged.top) {
    rect.top = snapped.top;
  }
  if (dragged.right) {
    rect.right = snapped.right;
  }
  if (dragged.bottom) {
    rect.bottom = snapped.bottom;
  }
  return rect;
}

bool SnapMoveX(const ScreenRect& target, ScreenRect& r) {
  int32_t shift = 0;
  if (!BesideVertically(target, r) || !FirstShift({{{r.left, target.left},
                                                    {r.right, target.right},
                                                    {r.left, target.right},
                                                    {r.right, target.left}}},
                                                  shift)) {
    return false;
  }
  // Both edges shift by the same amount, so the width stays.
  r.left += shift;
  r.right += shift;
  return true;
}

bool SnapMoveY(const ScreenRect& target, ScreenRect& r) {
  int32_t shift = 0;
  if (!BesideHorizontally(target, r) || !FirstShift({{{r.top, target.top},
                                                      {r.bottom, target.bottom},
                                                      {r.top, target.bottom},
                                                      {r.bottom, target.top}}},
                                                    shift)) {
    return false;
  }
  r.top += shift;
  r.bottom += shift;
  return true;
}

ScreenRect SnapMovingRect(ScreenRect rect, const ScreenRect& work_area,
                          std::span<const ScreenRect> others) {
  // Other windows are tried only when no work-area edge is within reach on this axis.
  if (!SnapMoveX(work_area, rect)) {
    for (const ScreenRect& other : others) {
      if (SnapMoveX(other, rect)) {
        break;
      }
    }
  }
  if (!SnapMoveY(work_area, rect)) {
    for (const ScreenRect& other : others) {
      if (SnapMoveY(other, rect)) {
        break;
      }
    }
  }
  return rect;
}

}  // namespace platform
