// The effect synthesiser: each effect is a few voices (an oscillator or
// noise, an envelope, filters, pitch and cutoff sweeps) mixed and brought to
// a set peak. The source, one definition per effect:
//
//   effect se 6 hit                  # bank, number, name [level PEAK]
//     noise  len 0.09 lowpass 6000>900 gain 0.9
//     sine   len 0.16 freq 160>55 attack 0.001 curve 3
//
// Voice words: sine, square, saw, triangle, noise. Keys (a value, or FROM>TO
// for a sweep over the voice's length): at, len, freq, gain, pan, attack,
// hold, curve, lowpass, highpass, band, q, duty, vibrato, vibdepth, trem,
// tremdepth, grain, repeat, every, detune, jitter. See data-src/sound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sound_audio.h"
#include "sound_lines.h"

namespace qxdata {

enum class SynthWave : uint8_t { kSine, kSquare, kSaw, kTriangle, kNoise };

// A value that moves from `from` to `to` over a voice (equal: constant).
struct Sweep {
  double from = 0;
  double to = 0;
  // At progress x (0..1): straight for levels, along the octaves for frequencies.
  double Linear(double x) const { return from + (to - from) * x; }
  double Octaves(double x) const;
};

struct SynthVoice {
  SynthWave wave = SynthWave::kSine;
  int line = 0;
  double at = 0;   // start, seconds
  double len = 0;  // seconds
  Sweep freq{440, 440};
  Sweep gain{1, 1};
  double pan = 0;  // -1 left .. 1 right
  double attack = 0.003;
  double hold = 0;
  double curve = 2;  // fall after the hold: (1 - x)^curve
  Sweep lowpass;     // cutoff Hz, 0: off
  Sweep highpass;
  Sweep band;  // band-pass centre Hz, 0: off
  double q = 0.7;
  double duty = 0.5;     // square wave
  double vibrato = 0;    // Hz
  double vibdepth = 0;   // semitones
  double trem = 0;       // Hz
  double tremdepth = 0;  // 0..1
  double grain = 0;      // Hz of a random swell of the level (crowds, rumble)
  int repeat = 1;        // copies of the voice
  double every = 0;      // seconds between copies
  double detune = 0;     // random semitones per copy
  double jitter = 0;     // random seconds per copy
};

struct EffectDef {
  SoundSlot slot;
  std::vector<SynthVoice> voices;
  float peak = kEffectPeak;  // "level P" after the name: a quieter sound (0.05..0.7)
};

// Reads every definition of an effect source. Throws DataError (file, line, reason).
std::vector<EffectDef> ParseEffects(const std::string& file, std::string_view text);

// The effect's first layer, its peak at the effect's level. The same definition always gives the
// same sound (the noise is seeded from the effect's bank and number).
StereoSound RenderEffect(const EffectDef& effect);

// The height layer: the bright part of the sound.
StereoSound HeightLayer(const StereoSound& ground);
// The depth layer: muffled, with the echo of a far wall.
StereoSound DepthLayer(const StereoSound& ground);

}  // namespace qxdata
