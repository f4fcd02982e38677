/*
 * Mixes, measures and rescales stereo float sounds in place; Mix pads both channels with silent
 * frames when the added sound runs past the current end.
 */
#include "sound_audio.h"

#include <algorithm>
#include <cmath>

namespace qxdata {

void StereoSound::Mix(const StereoSound& other, size_t at) {
  if (at + other.Frames() > Frames()) {
    Resize(at + other.Frames());
  }
  for (size_t i = 0; i < other.Frames(); ++i) {
    left[at + i] += other.left[i];
    right[at + i] += other.right[i];
  }
}

float StereoSound::Peak() const {
  float peak = 0.0f;
  for (size_t i = 0; i < Frames(); ++i) {
    peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  }
  return peak;
}

void StereoSound::Normalize(float peak) {
  const float now = Peak();
  if (now <= 0.0f) {
    return;
  }
  // For example, a current peak of 0.35 and a target of 0.70 give k = 2, which doubles every
  // sample of both channels.
  const float k = peak / now;
  for (size_t i = 0; i < Frames(); ++i) {
    left[i] *= k;
    right[i] *= k;
  }
}

}  // namespace qxdata
