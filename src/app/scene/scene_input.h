// The input hub as the scene controller, the frame loop and the menu scenes
// call it: the once-per-frame pad update, pad button edges and the mouse of
// the main window. The game's devices implement it over the input hub; the
// idle implementation, for tests, reports no input at all.
#pragma once

#include <cstdint>

#include "app/scene/scene_no.h"

namespace qx {

// The mouse of one player as the menus read it, in client pixels of the main
// window (window scale included).
struct TSceneMouse {
  int32_t X = -1;  // cursor position
  int32_t Y = -1;
  int32_t PrevX = -1;  // the position of the frame before
  int32_t PrevY = -1;
  uint8_t LeftClick = 0;  // 1 in the frame the button went down
  uint8_t RightClick = 0;
  uint8_t LeftRepeat = 0;  // 1 in a frame the held button repeats
  uint8_t RightRepeat = 0;
};

class TSceneInput {
 public:
  virtual ~TSceneInput() = default;

  // Reads every pad once for this frame (Record: append to the key records).
  virtual void UpdateKeys(bool record, TSceneNo scene_no, uint8_t resync_flag) = 0;
  // Local pad `Pad` newly pressed button index `Button` this frame.
  virtual bool ButtonPressed(int32_t pad, int32_t button) const = 0;
  // The mouse as seen for network member `Player` this frame.
  virtual TSceneMouse Mouse(int32_t player) const = 0;
};

// No pads, no mouse: every query answers "nothing" (tests only).
class TIdleSceneInput : public TSceneInput {
 public:
  void UpdateKeys(bool, TSceneNo, uint8_t) override {}
  bool ButtonPressed(int32_t, int32_t) const override { return false; }
  TSceneMouse Mouse(int32_t) const override { return {}; }
};

}  // namespace qx
