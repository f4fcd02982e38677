// The developer edition's keys on the main window and its save states: the
// save slot, game speed, pause and single step, the game reset, the watch text
// switch, the draw divisor, and saving and loading the running match to
// "data\SaveData<slot>.qxsv". Keys arrive on the window thread; whatever
// touches the game runs inside a frame (posted to the frame's window jobs or
// from the frame step), never beside a running step.
#pragma once

#include <cstdint>
#include <string>

#include "app/loop/frame_loop.h"

namespace qx {

class TGameApp;

// The game-speed line: seven marks for -3..3.
std::string GameSpeedLine(int32_t speed);

class TDevKeys final : public TStateKeys {
 public:
  static constexpr int32_t kMinSpeed = -3;
  static constexpr int32_t kMaxSpeed = 3;

  explicit TDevKeys(TGameApp& app) : app_(app) {}

  // A digit ('0'..'9') or function key (0x70 = F1 ...) pressed in the main window.
  void OnKey(int key, bool shift);
  // Frame step: pad button 5 saves, button 6 loads (indexes 4 and 5).
  void CheckStateKeys() override;

  // The running match into the slot's file; false outside a match or when it was not written.
  bool SaveState();
  // The slot's file back into the running match; false outside a match, when the file is
  // missing or not a save state, or when the game data could not be read again.
  bool LoadState();

 private:
  void Message(const std::string& utf8);
  void ChangeSpeed(int32_t delta);
  void PostSave();
  void PostLoad();

  TGameApp& app_;
};

}  // namespace qx
