// Process-wide flags of the main window that the loop thread and the window
// thread both touch; each is an atomic byte.
#pragma once

#include <atomic>
#include <cstdint>

namespace qx {

struct TShellFlags {
  std::atomic<uint8_t> Paused{0};        // 0 running, 1 paused (offline match only)
  std::atomic<uint8_t> NoDraw{0};        // set when the exit is carried out: no more drawing
  std::atomic<uint8_t> DisplayReady{0};  // set at the end of the display start-up
};

}  // namespace qx
