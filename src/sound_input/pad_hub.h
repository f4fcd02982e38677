// The input hub as the scenes find their pads, and the pad that plays a player
// slot: offline slot s plays pad s; in a room the slot maps of the global state
// say which member's pad plays it.
#pragma once

#include <cstdint>

#include "sound_input/di_vek.h"

namespace qx {

class TGlobalVEK;

class TPadHub {
 public:
  virtual ~TPadHub() = default;
  // Pad number i (0..8) of the hub's nine pads: local 0-3, lock-step 0-3, spare.
  virtual TDIVEK* PadByNumber(int32_t i) = 0;
  // The pad that member m (0..3) plays with online.
  virtual TDIVEK* PadOfMember(int32_t m) = 0;
  // The spare pad that always reads neutral.
  virtual TDIVEK* SparePad() = 0;
};

// The pad that plays player slot `slot`: the spare (neutral) pad for a slot out of range or
// without a member; nullptr only without an input hub.
TDIVEK* InputForPlayer(TPadHub* pads, const TGlobalVEK& glb, int32_t slot);

}  // namespace qx
