// Pads fed by key words handed in, one per player slot, standing in for the
// input hub when the match runs headless (tests, tools, the attract demo
// without devices). Each frame the caller hands in one word per slot; the
// pads compute edges, history, repeats and double taps exactly as live pads.
#pragma once

#include <array>
#include <span>

#include "sound_input/headless_input_device.h"
#include "sound_input/pad_source.h"

namespace qx {

class TKeyWordPads : public TPadSource {
 public:
  static constexpr int kSlots = 4;

  TKeyWordPads();

  const TDIVEK& InputForPlayer(int slot) const override;

  // One frame: slot i takes words[i]; slots beyond the span take a neutral word.
  void Step(std::span<const TKeyWord> words);
  // Every pad back to live play with the given look-back offset.
  void Reset(int look_back);

 private:
  THeadlessInputDevice device_;  // declared first: the pads hold a reference to it
  std::array<TDIVEK, kSlots> pads_;
  TDIVEK spare_;  // never fed, so it always reads neutral
};

}  // namespace qx
