// How a game window comes to rest against the edges near it: the work area's
// and the other game windows'. An edge that ends within kSnapReach pixels of
// another one is put on it. Plain rectangle arithmetic (right and bottom
// exclusive, so two windows side by side share an edge value).
#pragma once

#include <cstdint>
#include <span>

#include "platform/screen_geometry.h"

namespace platform {

// How near, in pixels, an edge must come to another to snap to it.
inline constexpr int32_t kSnapReach = 6;

// The edges a user's sizing drags.
struct SizingEdges {
  bool left = false;
  bool top = false;
  bool right = false;
  bool bottom = false;
};

// Snaps the edges of R one by one to Target's: when R lies beside Target vertically
// within reach, its left edge to Target's left, else to its right, then its right edge to
// Target's right, else to its left; when R lies beside it horizontally within reach, its
// top and bottom edges the same way. R may change its size.
void SnapEdges(const ScreenRect& target, ScreenRect& r);

// A sized window's rectangle: a copy snapped to the work area, then to each other window;
// only the dragged edges are taken from it.
ScreenRect SnapSizingRect(ScreenRect rect, SizingEdges dragged, const ScreenRect& work_area,
                          std::span<const ScreenRect> others);

// Shifts R sideways, keeping its size, to the first edge pair within reach: its left on
// Target's left, its right on Target's right, its left on Target's right, its right on
// Target's left; only when R lies beside Target vertically within reach. True when a pair
// was within reach (also when R already sat on it).
bool SnapMoveX(const ScreenRect& target, ScreenRect& r);
// The same up and down: top on top, bottom on bottom, top on bottom, bottom on top.
bool SnapMoveY(const ScreenRect& target, ScreenRect& r);

// A moved window's rectangle: sideways it snaps to the work area, and when no edge of the
// work area is within reach, to the first other window that has one; up and down the same,
// apart.
ScreenRect SnapMovingRect(ScreenRect rect, const ScreenRect& work_area,
                          std::span<const ScreenRect> others);

}  // namespace platform
