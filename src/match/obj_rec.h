// The record of one knock-out effect, 20 bytes; 32 of them in the state block.
// Snapshot: all fields.
#pragma once

#include <cstdint>

namespace qx {

#pragma pack(push, 1)

struct TQXObjRec {
  uint8_t State;     // 0: 0 free, 1 rising
  uint8_t Pad1[3];   // 1
  int32_t Age;       // 4: frames
  int32_t Side;      // 8: side of the player put out
  int32_t Member;    // 12: member of the player put out
  uint32_t PosLink;  // 16: index of the effect's TZahyou in the block (15..46)
};
static_assert(sizeof(TQXObjRec) == 20);

#pragma pack(pop)

constexpr int kEffectCount = 32;

}  // namespace qx
