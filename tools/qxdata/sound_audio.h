// Sound as the data tool makes it: stereo floating-point frames at the
// game's rate, before they are encoded into the banks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qxdata {

inline constexpr int kSoundRate = 44100;        // frames per second of every bank file
inline constexpr size_t kLoopGrain = 256;       // a looping track's length is a multiple of this
inline constexpr size_t kMinLoopFrames = 8192;  // and at least this long
inline constexpr float kEffectPeak = 0.70f;     // peak of an effect's first layer
inline constexpr float kLayerPeak = 0.50f;      // peak of the height and depth layers
inline constexpr float kMusicPeak = 0.80f;      // peak of a music track or jingle

struct StereoSound {
  std::vector<float> left;
  std::vector<float> right;
  bool loops = false;  // plays looping: the whole sound is one seamless loop

  size_t Frames() const { return left.size(); }
  void Resize(size_t frames) {
    left.resize(frames, 0.0f);
    right.resize(frames, 0.0f);
  }
  // Adds `other` from frame `at`, growing as needed.
  void Mix(const StereoSound& other, size_t at = 0);
  float Peak() const;
  // Scales the sound so its peak is `peak` (a silent sound stays silent).
  void Normalize(float peak);
};

}  // namespace qxdata
