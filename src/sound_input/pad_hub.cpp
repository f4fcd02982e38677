/*
 * Picks a player slot's pad: the spare pad for a bad slot, pad s offline, the slot's member's pad
 * in an active room.
 */
#include "sound_input/pad_hub.h"

#include <cstddef>

#include "data/glb_record.h"

namespace qx {

TDIVEK* InputForPlayer(TPadHub* pads, const TGlobalVEK& glb, int32_t slot) {
  if (pads == nullptr) {
    return nullptr;
  }
  if (slot < 0 || slot >= kPlayerSlots) {
    return pads->SparePad();
  }
  if (glb.Links.NetState == nullptr || !glb.Links.NetState->IsActive()) {
    return pads->PadByNumber(slot);
  }
  // A member number of kMembers or more means no member, and gives the spare pad.
  const uint32_t member = glb.Room.SlotToMember[static_cast<size_t>(slot)];
  return member < kMembers ? pads->PadOfMember(static_cast<int32_t>(member)) : pads->SparePad();
}

}  // namespace qx
