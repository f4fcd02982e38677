// The key configuration of the configuration record, read onto one local pad:
// its device, the shared keyboard codes and its joystick buttons. Every value
// comes from a file and is checked before it is used.
#pragma once

#include "data/cfg_rec.h"
#include "sound_input/di_vek.h"

namespace qx {

// Local pad k (0 or 1) takes the record's device (or, with automatic devices, joystick k when
// attached): a device word outside 0..4 leaves the device as it is. A keyboard pad binds the
// twelve key codes (a code outside 1..255 binds nothing); a joystick pad takes buttons 1..3
// from the entry of the joystick it ended up reading (a button outside 0..31 presses nothing)
// and no buttons 4..8.
void ApplyPadConfig(TDIVEK& pad, int k, const TQXCfgRec& cfg);

}  // namespace qx
