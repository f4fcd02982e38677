#include "data/input_ring.h"

namespace qx {

namespace {

int32_t SlotOf(int32_t frame) {
  return frame % TInputRing::kFrames;  // frames kept are 1 and above
}

bool ValidMember(int32_t member) {
  return member >= 0 && member < kMembers;
}

}  // namespace

void TInputRing::Clear() {
  slots_ = {};
}

void TInputRing::PutOne(int32_t member, int32_t frame, uint8_t input) {
  if (frame <= 0) {
    return;  // before the match: neutral by definition
  }
  TSlot& slot = slots_[static_cast<size_t>(member)][static_cast<size_t>(SlotOf(frame))];
  // An older frame in the slot makes room; a newer one stays (a late record of frames
  // already passed never overwrites them), and the input a frame was first given stays.
  if (slot.Frame < frame) {
    slot = {frame, input};
  }
}

void TInputRing::Put(int32_t member, const TRcvDtRec& rec, int32_t frame) {
  if (!ValidMember(member)) {
    return;
  }
  for (int32_t k = 0; k < kRcvInputCount; ++k) {
    // In 64 bits: the frame number comes from a peer.
    const int64_t entered = int64_t{frame} - k;
    if (entered > 0) {
      PutOne(member, static_cast<int32_t>(entered), rec.Inputs[k]);
    }
  }
}

void TInputRing::Put(int32_t member, const TRcvDtRec& rec) {
  // The frame number as the peers count it: a signed frame counter sent in 32 bits.
  Put(member, rec, static_cast<int32_t>(rec.Frame));
}

void TInputRing::Merge(const TInputRing& other) {
  for (int32_t m = 0; m < kMembers; ++m) {
    for (const TSlot& slot : other.slots_[static_cast<size_t>(m)]) {
      if (slot.Frame > 0) {
        PutOne(m, slot.Frame, slot.Input);
      }
    }
  }
}

bool TInputRing::Has(int32_t member, int32_t frame) const {
  if (frame <= 0) {
    return true;
  }
  if (!ValidMember(member)) {
    return false;
  }
  return slots_[static_cast<size_t>(member)][static_cast<size_t>(SlotOf(frame))].Frame == frame;
}

uint8_t TInputRing::At(int32_t member, int32_t frame) const {
  if (frame <= 0 || !Has(member, frame)) {
    return kNeutral;
  }
  return slots_[static_cast<size_t>(member)][static_cast<size_t>(SlotOf(frame))].Input;
}

}  // namespace qx
