// The game's pad: a TGenDI with the double-tap window the game uses and the
// two-button jump combination.
#pragma once

#include "sound_input/gen_di.h"

namespace qx {

class TDIVEK : public TGenDI {
 public:
  static constexpr int kGameDoubleTapWindow = 8;

  TDIVEK(TInputDevice& input, int pad, bool remote, int double_tap_window = kGameDoubleTapWindow);

  // The jump input: button 1 held and button 2 newly pressed, or the other way round, or button
  // 4 newly pressed. Button 4 counts on a pad that reads the keyboard here, and as it arrives on
  // a pad fed from a lock-step record (a joystick never sets it), so every peer agrees.
  bool ComboPressed() const;
};

}  // namespace qx
