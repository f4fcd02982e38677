// Each member's lock-step inputs kept by the frame they were entered on, so that a
// frame is stepped only on inputs every peer holds alike. A key record of frame R
// carries the inputs entered on frames R down to R - 14; the ring keeps the last
// 32 frames of every member, filled from every record taken, whatever order the
// records came in. Frames before the first one of a match (0 and below) hold the
// neutral input on every peer by definition.
//
// Snapshot: not part of the snapshot; a resynchronisation restarts it from the
// records the snapshot carries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "data/lock_step_records.h"

namespace qx {

class TInputRing {
 public:
  static constexpr int32_t kFrames = 32;  // frames kept per member
  static constexpr uint8_t kNeutral = 0;

  // Every member's inputs forgotten.
  void Clear();
  // The inputs of a key record, taken as a record of frame `frame` (its own frame number, or
  // the one a resynchronisation gives it). Members outside 0..3 are ignored.
  void Put(int32_t member, const TRcvDtRec& rec, int32_t frame);
  // The same with the record's own frame number.
  void Put(int32_t member, const TRcvDtRec& rec);
  // Takes every input the other ring holds for a newer frame than this one does.
  void Merge(const TInputRing& other);
  // Whether the input member m entered on frame `frame` is known (always for frame 0 and below).
  bool Has(int32_t member, int32_t frame) const;
  // That input (packed), neutral when not known.
  uint8_t At(int32_t member, int32_t frame) const;

 private:
  struct TSlot {
    int32_t Frame = 0;  // the frame the input was entered on; 0: empty
    uint8_t Input = kNeutral;
  };
  void PutOne(int32_t member, int32_t frame, uint8_t input);
  std::array<std::array<TSlot, kFrames>, kMembers> slots_{};
};

}  // namespace qx
