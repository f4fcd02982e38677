// The last frames of one pad: a fixed ring of 128 key words indexed by the
// count of stored frames modulo its size, so storing a frame is one write and
// the word of k frames ago is one read. Queries look back at most 64 frames.
#pragma once

#include <array>
#include <cstdint>

#include "sound_input/key_word.h"

namespace qx {

class TKeyHistory {
 public:
  static constexpr int kSize = 128;     // words held
  static constexpr int kLookBack = 64;  // frames a query may look back (0..63)

  // Every word neutral, as before the first frame.
  void Clear();
  // Stores this frame's word; it becomes the word of 0 frames ago.
  void Push(TKeyWord w);
  // The word of k frames ago (0 = this frame); neutral for k outside 0..127.
  TKeyWord Ago(int k) const;

 private:
  std::array<TKeyWord, kSize> words_{};
  uint32_t count_ = 0;  // frames stored; the newest word sits at count_ mod kSize
};

}  // namespace qx
