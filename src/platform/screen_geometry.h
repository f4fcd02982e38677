// The desktop's work area (the screen without its panels), which the window
// snapping of the main, room and lobby windows keeps windows against.
#pragma once

#include <cstdint>

namespace platform {

struct ScreenRect {
  int32_t left;
  int32_t top;
  int32_t right;   // exclusive
  int32_t bottom;  // exclusive
};

// The work area of the screen that holds the point (x, y), else of the primary
// screen; all zero without a GUI (headless). Call on the GUI thread.
ScreenRect WorkAreaAt(int32_t x, int32_t y);

}  // namespace platform
