// Where the match and the menus find a player's pad. The input hub answers it
// in the running game; a headless run answers it with pads fed key words.
#pragma once

#include "sound_input/di_vek.h"

namespace qx {

class TPadSource {
 public:
  virtual ~TPadSource() = default;
  // The pad that drives player slot 0..3 this frame; a pad that always reads neutral otherwise.
  virtual const TDIVEK& InputForPlayer(int slot) const = 0;
};

}  // namespace qx
