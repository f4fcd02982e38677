// Game windows that snap, as far as the window system lets a program: when
// the user's move or resize of a watched window ends (no pointer button held
// and no further change for a moment), the window is put against the edges
// of the work area and of the other watched windows within reach
// (snap_rules.h). Under X11 the window manager moves and sizes the window and
// the game only learns where it went, so the window snaps when the move ends
// rather than while it is dragged. Window thread only.
#pragma once

#include <cstdint>

class QWidget;

namespace platform {

// The top-level Window snaps from now on, for as long as it lives.
void SnapWhenMoved(QWidget& window);
// Moves Window's frame to (Left, Top) for the game: a placement, which no snap follows.
void PlaceWindow(QWidget& window, int32_t left, int32_t top);

}  // namespace platform
