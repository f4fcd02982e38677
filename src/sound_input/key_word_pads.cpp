#include "sound_input/key_word_pads.h"

namespace qx {

namespace {
constexpr int kClientWidth = 512;  // logical screen; nothing here reads the mouse
constexpr int kClientHeight = 240;
}  // namespace

TKeyWordPads::TKeyWordPads()
    : pads_{TDIVEK(device_, 0, false, kClientWidth, kClientHeight),
            TDIVEK(device_, 1, false, kClientWidth, kClientHeight),
            TDIVEK(device_, 2, false, kClientWidth, kClientHeight),
            TDIVEK(device_, 3, false, kClientWidth, kClientHeight)},
      spare_(device_, 0, false, kClientWidth, kClientHeight) {}

const TDIVEK& TKeyWordPads::InputForPlayer(int slot) const {
  if (slot < 0 || slot >= kSlots) {
    return spare_;
  }
  return pads_[slot];
}

void TKeyWordPads::Step(std::span<const TKeyWord> words) {
  for (int i = 0; i < kSlots; ++i) {
    pads_[i].HandIn(static_cast<size_t>(i) < words.size() ? words[i] : TKeyWord{0});
  }
}

void TKeyWordPads::Reset(int look_back) {
  for (TDIVEK& pad : pads_) {
    pad.Reset(look_back);
  }
}

}  // namespace qx
