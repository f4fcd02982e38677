/*
 * The ring size is a power of two, so masking the running unsigned count addresses a slot, even
 * after the count wraps.
 */
#include "sound_input/key_history.h"

namespace qx {

static_assert((TKeyHistory::kSize & (TKeyHistory::kSize - 1)) == 0, "the ring wraps by masking");

void TKeyHistory::Clear() {
  words_.fill(0);
  count_ = 0;
}

void TKeyHistory::Push(TKeyWord w) {
  ++count_;  // unsigned: wraps cleanly, and kSize divides 2^32
  words_[count_ & (kSize - 1)] = w;
}

TKeyWord TKeyHistory::Ago(int k) const {
  if (k < 0 || k >= kSize) {
    return 0;
  }
  // Example: count_ 130, k 3 reads slot 127; k 0 reads the newest push.
  return words_[(count_ - static_cast<uint32_t>(k)) & (kSize - 1)];
}

}  // namespace qx
