/*
 * Four pads and a spare share one headless device. Each Step hands slot i its word; out-of-range
 * slots read the never-fed spare.
 */
#include "sound_input/key_word_pads.h"

namespace qx {

TKeyWordPads::TKeyWordPads()
    : pads_{TDIVEK(device_, 0, false), TDIVEK(device_, 1, false), TDIVEK(device_, 2, false),
            TDIVEK(device_, 3, false)},
      spare_(device_, 0, false) {}

const TDIVEK& TKeyWordPads::InputForPlayer(int slot) const {
  if (slot < 0 || slot >= kSlots) {
    return spare_;
  }
  return pads_[slot];
}

void TKeyWordPads::Step(std::span<const TKeyWord> words) {
  for (int i = 0; i < kSlots; ++i) {
    // A short span still steps every pad, so all histories advance in lock-step.
    pads_[i].HandIn(static_cast<size_t>(i) < words.size() ? words[i] : TKeyWord{0});
  }
}

void TKeyWordPads::Reset(int look_back) {
  for (TDIVEK& pad : pads_) {
    pad.Reset(look_back);
  }
}

}  // namespace qx
