// Process-wide flags of the main window that the loop thread and the window
// thread both touch; each is an atomic byte.
#pragma once

#include <atomic>
#include <cstdint>

namespace qx {

struct TShellFlags {
  std::atomic<uint8_t> Paused{0};        // 0 running, 1 paused, 2 one step then paused again
  std::atomic<uint8_t> NoDraw{0};        // set when the exit is carried out: no more drawing
  std::atomic<uint8_t> DisplayReady{0};  // set at the end of the display start-up
  std::atomic<uint8_t> Closing{0};       // the staged exit has begun
  std::atomic<int32_t> ExitStage{0};     // stage of the staged exit, 0 before it
  std::atomic<uint8_t> Resetting{0};     // the game reset runs
  // Developer edition only (they stay at their start values otherwise).
  std::atomic<int32_t> GameSpeed{0};    // -3..3; above 0 a frame runs GameSpeed + 1 steps
  std::atomic<uint8_t> DebugTextOn{1};  // the watch text is shown
  std::atomic<int32_t> DrawDivisor{1};  // 1..4: the processing time is taken every n-th frame
};

}  // namespace qx
