/*
 * Turns effect definitions into stereo sound. ParseEffects splits the source into lines: an
 * "effect" line opens a definition, and each line after it becomes a voice whose key–value pairs
 * are checked against Keys() and stored in a SynthVoice. RenderEffect renders every copy of every
 * voice into one buffer through RenderCopy, which runs the oscillator, filters, envelope, swell
 * and tremolo frame by frame, then normalises the sum. All these steps share one Noise seeded from
 * the effect's slot, so the order in which voices, copies and frames draw from it fixes the sound.
 * HeightLayer and DepthLayer derive two filtered layers from a rendered sound.
 */
#include "sound_synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "data_error.h"

namespace qxdata {

namespace {

// Limits enforced while parsing: Keys hands them to ParseSoundNumber as value ranges, and
// ParseVoice checks start, length and the end of the last copy against them.
constexpr double kMaxSeconds = 8.0;   // longest voice or start time
constexpr double kMaxFreq = 20000.0;  // Hz
constexpr double kTail = 0.01;        // seconds of silence after the last voice
// Keeps the cutoff below half the rate, so the tan in Filter::Step stays finite (0.45·π is under
// π/2).
constexpr double kFilterTop = 0.45;   // highest cutoff, as a share of the rate
constexpr int kMaxRepeat = 200;
constexpr double kMaxEffectSeconds = 10.0;  // where the last copy of a voice must end
constexpr double kMaxGain = 10.0;
constexpr double kMaxCurve = 20.0;
constexpr double kMaxQ = 50.0;
constexpr double kMaxRate = 200.0;  // Hz of vibrato, tremolo and swell
constexpr double kMaxSemitones = 24.0;
constexpr double kMinLevel = 0.05;     // quietest peak an effect may ask for
constexpr double kHeightCut = 1500.0;  // Hz: the height layer keeps what lies above
constexpr double kDepthCut = 700.0;    // Hz: the depth layer keeps what lies below
constexpr double kEchoDelay = 0.11;    // seconds to the far wall and back
constexpr double kEchoGain = 0.45;
constexpr int kEchoTaps = 3;
constexpr double kSwellFloor = 0.2;  // the quietest a swelling voice gets
constexpr double kSwellDrive = 1.6;  // how often a swell reaches full level

// A small, fixed random source: the same effect always sounds the same.
class Noise {
 public:
  // Seed 0 gives state 1; a zero state would stay zero under the shifts below, and Next would then
  // return only -1.
  explicit Noise(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  double Next() {  // -1..1
    // Xorshift step. The top 53 bits over 2^52 give 0 up to just under 2, and subtracting 1 maps
    // that to -1 up to just under 1.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 52) - 1.0;
  }

 private:
  uint64_t state_;
};

// Two-pole state-variable filter (trapezoidal), stable under fast cutoff sweeps.
class Filter {
 public:
  struct Out {
    double low, band, high;
  };
  Out Step(double in, double cutoff, double q) {
    // The cutoff is clamped to 10 Hz..0.45 of the rate so g stays finite and positive; callers
    // pass q of at least 0.1 (voice keys) or 0.7 (Filtered), so k is finite.
    const double fc = std::clamp(cutoff, 10.0, kFilterTop * kSoundRate);
    const double g = std::tan(std::numbers::pi * fc / kSoundRate);
    const double k = 1.0 / q;
    // Trapezoidal integration: ic1_ and ic2_ carry the two integrator states between calls, so one
    // Filter must process one signal sample after sample; low, band and high all come from the
    // same step.
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = in - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {v2, v1, in - k * v1 - v2};
  }

 private:
  double ic1_ = 0;
  double ic2_ = 0;
};

// phase is the position in the cycle, 0..1, and each shape spans -1..1; the triangle gives -1 at
// 0, 1 at 0.5 and -1 again at 1. Noise ignores phase and draws one number per frame from the
// shared source.
double Oscillator(SynthWave wave, double phase, double duty, Noise& noise) {
  switch (wave) {
    case SynthWave::kSine:
      return std::sin(2 * std::numbers::pi * phase);
    case SynthWave::kSquare:
      return phase < duty ? 1.0 : -1.0;
    case SynthWave::kSaw:
      return 2 * phase - 1;
    case SynthWave::kTriangle:
      return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    case SynthWave::kNoise:
      return noise.Next();
  }
  return 0;
}

// Level 0..1 at time t: a straight rise over attack, 1 through hold, then (1-x)^curve as x runs
// 0..1 over what remains of len; with nothing left after attack and hold it stays at 1. Example:
// len 0.16, attack 0.001, hold 0, curve 3 gives, at t = 0.0805, x = 0.0795/0.159 = 0.5 and level
// 0.125.
double Envelope(const SynthVoice& v, double t) {
  // t is never negative, so with attack 0 this branch is skipped and no division by zero happens.
  if (t < v.attack) {
    return t / v.attack;
  }
  const double fall = v.len - v.attack - v.hold;
  if (t < v.attack + v.hold || fall <= 0) {
    return 1;
  }
  const double x = std::min(1.0, (t - v.attack - v.hold) / fall);
  return std::pow(1 - x, v.curve);
}

// Random level swell: noise smoothed to about `rate` changes a second, kSwellFloor..1.
class Swell {
 public:
  Swell(double rate, Noise& noise) : rate_(rate), noise_(noise) {}
  // A one-pole smoother of noise mapped to 0..1, with its corner at rate_ Hz. Times kSwellDrive
  // and capped at 1, any smoothed level from 0.625 up gives full level, and the result is then
  // lifted into kSwellFloor..1.
  double Step() {
    // A grain of 0 draws no noise, so it leaves the random sequence of later frames and copies
    // unchanged.
    if (rate_ <= 0) {
      return 1;
    }
    const double pole = std::exp(-2 * std::numbers::pi * rate_ / kSoundRate);
    level_ = pole * level_ + (1 - pole) * (noise_.Next() * 0.5 + 0.5);
    return kSwellFloor + (1 - kSwellFloor) * std::min(1.0, level_ * kSwellDrive);
  }

 private:
  double rate_;
  Noise& noise_;
  double level_ = 0.5;
};

// One copy of a voice, `ratio` its pitch factor, into `out` from its start frame.
void RenderCopy(const SynthVoice& v, double start, double ratio, Noise& noise, StereoSound& out) {
  // A start pushed below 0 by jitter is clamped to frame 0. The buffer grows to hold the copy and
  // samples are added, so overlapping copies and voices sum. Filters, swell and phase are new for
  // each copy, so every copy starts at phase 0 with empty filters.
  const size_t first = static_cast<size_t>(std::max(0.0, start) * kSoundRate);
  const size_t frames = static_cast<size_t>(v.len * kSoundRate);
  if (first + frames > out.Frames()) {
    out.Resize(first + frames);
  }
  Filter lp, hp, bp;
  Swell swell(v.grain, noise);
  double phase = 0;
  // Linear pan: pan -1 gives right 0, pan 0 gives 0.5 to each side, pan 1 gives right 1.
  const double right = (v.pan + 1) / 2;  // share of the right side (linear pan)
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    const double x = t / v.len;
    // ratio, the copy's detune, scales pitch and the filter cutoffs alike, so a detuned copy keeps
    // its timbre.
    double f = v.freq.Octaves(x) * ratio;
    if (v.vibrato > 0) {
      // Bends pitch by up to ±vibdepth semitones; vibdepth 12 doubles or halves f at the sine's
      // peaks.
      f *= std::pow(2.0, v.vibdepth / 12 * std::sin(2 * std::numbers::pi * v.vibrato * t));
    }
    double s = Oscillator(v.wave, phase, v.duty, noise);
    // Phase advances after the sample is taken, so the first frame is at phase 0; the step is
    // capped at kMaxFreq even after detune and vibrato.
    phase = std::fmod(phase + std::min(f, kMaxFreq) / kSoundRate, 1.0);
    // Filters run in series in this order, each only when its sweep starts above 0, and all three
    // use the voice's q.
    if (v.lowpass.from > 0) {
      s = lp.Step(s, v.lowpass.Octaves(x) * ratio, v.q).low;
    }
    if (v.highpass.from > 0) {
      s = hp.Step(s, v.highpass.Octaves(x) * ratio, v.q).high;
    }
    if (v.band.from > 0) {
      s = bp.Step(s, v.band.Octaves(x) * ratio, v.q).band;
    }
    // The gain sweep moves in a straight line, unlike the frequency sweeps.
    double level = Envelope(v, t) * v.gain.Linear(x) * swell.Step();
    if (v.trem > 0) {
      // Dips the level by up to tremdepth; with tremdepth 1 the voice falls silent at each peak of
      // the sine.
      level *= 1 - v.tremdepth * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * v.trem * t));
    }
    out.left[first + i] += static_cast<float>(s * level * (1 - right));
    out.right[first + i] += static_cast<float>(s * level * right);
  }
}

// A voice key: the values it takes and where the value goes.
struct Key {
  double min;
  double max;
  // Stores the parsed sweep. Keys that are not sweeps keep only its from, so "len 1>2" sets len 1.
  std::function<void(SynthVoice&, const Sweep&)> set;
};

const std::map<std::string, Key>& Keys() {
  static const std::map<std::string, Key> keys = {
      {"at", {0, kMaxSeconds, [](SynthVoice& v, const Sweep& s) { v.at = s.from; }}},
      {"len", {0, kMaxSeconds, [](SynthVoice& v, const Sweep& s) { v.len = s.from; }}},
      {"freq", {0, kMaxFreq, [](SynthVoice& v, const Sweep& s) { v.freq = s; }}},
      {"gain", {0, kMaxGain, [](SynthVoice& v, const Sweep& s) { v.gain = s; }}},
      {"pan",
       {-1, 1, [](SynthVoice& v, const Sweep& s) { v.pan = std::clamp(s.from, -1.0, 1.0); }}},
      {"attack", {0, kMaxSeconds, [](SynthVoice& v, const Sweep& s) { v.attack = s.from; }}},
      {"hold", {0, kMaxSeconds, [](SynthVoice& v, const Sweep& s) { v.hold = s.from; }}},
      {"curve", {0, kMaxCurve, [](SynthVoice& v, const Sweep& s) { v.curve = s.from; }}},
      {"lowpass", {0, kMaxFreq, [](SynthVoice& v, const Sweep& s) { v.lowpass = s; }}},
      {"highpass", {0, kMaxFreq, [](SynthVoice& v, const Sweep& s) { v.highpass = s; }}},
      {"band", {0, kMaxFreq, [](SynthVoice& v, const Sweep& s) { v.band = s; }}},
      {"q", {0, kMaxQ, [](SynthVoice& v, const Sweep& s) { v.q = std::max(0.1, s.from); }}},
      {"duty",
       {0, 1, [](SynthVoice& v, const Sweep& s) { v.duty = std::clamp(s.from, 0.05, 0.95); }}},
      {"vibrato", {0, kMaxRate, [](SynthVoice& v, const Sweep& s) { v.vibrato = s.from; }}},
      {"vibdepth", {0, kMaxSemitones, [](SynthVoice& v, const Sweep& s) { v.vibdepth = s.from; }}},
      {"trem", {0, kMaxRate, [](SynthVoice& v, const Sweep& s) { v.trem = s.from; }}},
      {"tremdepth",
       {0, 1, [](SynthVoice& v, const Sweep& s) { v.tremdepth = std::min(1.0, s.from); }}},
      {"grain", {0, kMaxRate, [](SynthVoice& v, const Sweep& s) { v.grain = s.from; }}},
      {"repeat",
       {0, kMaxRepeat, [](SynthVoice& v, const Sweep& s) { v.repeat = static_cast<int>(s.from); }}},
      {"every", {0, kMaxSeconds, [](SynthVoice& v, const Sweep& s) { v.every = s.from; }}},
      {"detune", {0, kMaxSemitones, [](SynthVoice& v, const Sweep& s) { v.detune = s.from; }}},
      {"jitter", {0, kMaxSeconds, [](SynthVoice& v, const Sweep& s) { v.jitter = s.from; }}},
  };
  return keys;
}

const std::map<std::string, SynthWave>& Waves() {
  static const std::map<std::string, SynthWave> waves = {
      {"sine", SynthWave::kSine},         {"square", SynthWave::kSquare}, {"saw", SynthWave::kSaw},
      {"triangle", SynthWave::kTriangle}, {"noise", SynthWave::kNoise},
  };
  return waves;
}

Sweep ParseSweep(const std::string& file, int line, const std::string& key, const std::string& text,
                 double lo, double hi) {
  // Splits at the first '>' and checks both halves against lo..hi; a single value gives a constant
  // sweep with from equal to to.
  const size_t arrow = text.find('>');
  if (arrow == std::string::npos) {
    const double v = ParseSoundNumber(file, line, key, text, lo, hi);
    return {v, v};
  }
  return {ParseSoundNumber(file, line, key, text.substr(0, arrow), lo, hi),
          ParseSoundNumber(file, line, key, text.substr(arrow + 1), lo, hi)};
}

// The first word names the wave and the rest come in key–value pairs, so the word count must be
// odd. A key given twice calls its setter twice, and the later value stands.
SynthVoice ParseVoice(const std::string& file, const SoundLine& l) {
  const auto wave = Waves().find(l.words[0]);
  if (wave == Waves().end()) {
    throw DataError(file, l.line, "\"" + l.words[0] + "\" is not a voice or an effect");
  }
  if (l.words.size() % 2 != 1) {
    throw DataError(file, l.line, "every key of a voice needs one value");
  }
  SynthVoice v;
  v.wave = wave->second;
  v.line = l.line;
  for (size_t i = 1; i < l.words.size(); i += 2) {
    const auto key = Keys().find(l.words[i]);
    if (key == Keys().end()) {
      throw DataError(file, l.line, "unknown voice key \"" + l.words[i] + "\"");
    }
    const Key& k = key->second;
    k.set(v, ParseSweep(file, l.line, l.words[i], l.words[i + 1], k.min, k.max));
  }
  // These checks run after all keys because len, at, repeat, every and jitter may appear in any
  // order.
  if (v.len <= 0 || v.len > kMaxSeconds || v.at > kMaxSeconds) {
    throw DataError(file, l.line, "a voice needs a length (len) of up to 8 seconds");
  }
  if (v.freq.from <= 0 || v.freq.to <= 0 || v.repeat < 1) {
    throw DataError(file, l.line, "freq must be above 0 and repeat at least 1");
  }
  // Latest end of the last copy. Example: at 0, repeat 3, every 0.5, jitter 0, len 0.2 ends at 1.2
  // s.
  if (v.at + (v.repeat - 1) * v.every + v.jitter + v.len > kMaxEffectSeconds) {
    throw DataError(file, l.line, "the voice runs on past 10 seconds");
  }
  return v;
}

// "effect BANK NUMBER NAME [level PEAK]".
EffectDef ParseEffectHeader(const std::string& file, const SoundLine& l) {
  // Works on a copy so the level words can be dropped: ParseSoundSlot then sees only "effect BANK
  // NUMBER NAME", and any other word count reaches it unchanged, along with the list {se, sse}.
  SoundLine slot = l;
  EffectDef e;
  if (slot.words.size() == 6 && slot.words[4] == "level") {
    e.peak = static_cast<float>(
        ParseSoundNumber(file, l.line, "level", slot.words[5], kMinLevel, kEffectPeak));
    slot.words.resize(4);
  }
  e.slot = ParseSoundSlot(file, slot, {"se", "sse"});
  return e;
}

}  // namespace

// Geometric path with equal steps per octave; 160>55 at x = 0.5 gives 160·√(55/160) ≈ 93.8. If
// either end is 0 or below, as for a filter that is off, it falls back to the straight line.
double Sweep::Octaves(double x) const {
  if (from <= 0 || to <= 0) {
    return Linear(x);
  }
  return from * std::pow(to / from, x);
}

// An effect line opens a new definition and every other line becomes a voice of the latest one.
// The empty-voice check waits until all lines are read, because voices follow their header.
std::vector<EffectDef> ParseEffects(const std::string& file, std::string_view text) {
  std::vector<EffectDef> effects;
  for (const SoundLine& l : SplitSoundLines(text)) {
    if (l.words[0] == "effect") {
      effects.push_back(ParseEffectHeader(file, l));
      continue;
    }
    if (effects.empty()) {
      throw DataError(file, l.line, "a voice before the first effect line");
    }
    effects.back().voices.push_back(ParseVoice(file, l));
  }
  for (const EffectDef& e : effects) {
    if (e.voices.empty()) {
      throw DataError(file, e.slot.line, "effect " + e.slot.name + " has no voice");
    }
  }
  return effects;
}

StereoSound RenderEffect(const EffectDef& effect) {
  StereoSound out;
  // The seed depends only on the slot's number and the length of its bank word; number 6 in bank
  // se gives 6·131 + 2 = 788.
  Noise noise(static_cast<uint64_t>(effect.slot.number) * 131 + effect.slot.bank.size());
  for (const SynthVoice& v : effect.voices) {
    for (int k = 0; k < v.repeat; ++k) {
      // Each copy draws jitter, then detune, then lets RenderCopy draw its own numbers. Jitter
      // moves the start by up to ±jitter seconds and detune moves the pitch by up to ±detune
      // semitones; detune 2 with a draw of 0.5 gives ratio 2^(1/12) ≈ 1.059.
      const double start = v.at + k * v.every + v.jitter * noise.Next();
      const double ratio = std::pow(2.0, v.detune * noise.Next() / 12);
      RenderCopy(v, start, ratio, noise, out);
    }
  }
  // Appends kTail of silence after the end of the last copy, then scales the whole sound to the
  // effect's peak.
  out.Resize(out.Frames() + static_cast<size_t>(kTail * kSoundRate));
  out.Normalize(effect.peak);
  return out;
}

namespace {

enum class Keep : uint8_t { kLow, kHigh };

// Both sides through a fixed filter, keeping what lies below or above the cutoff.
StereoSound Filtered(const StereoSound& in, double cutoff, Keep keep) {
  constexpr double kFlat = 0.7;  // no resonance
  // Each side gets its own Filter, so no state crosses between channels.
  StereoSound out = in;
  Filter l, r;
  for (size_t i = 0; i < out.Frames(); ++i) {
    const Filter::Out fl = l.Step(out.left[i], cutoff, kFlat);
    const Filter::Out fr = r.Step(out.right[i], cutoff, kFlat);
    out.left[i] = static_cast<float>(keep == Keep::kLow ? fl.low : fl.high);
    out.right[i] = static_cast<float>(keep == Keep::kLow ? fr.low : fr.high);
  }
  return out;
}

}  // namespace

StereoSound HeightLayer(const StereoSound& ground) {
  // The part above 1500 Hz is brought to kLayerPeak, however quiet it was in the ground sound.
  StereoSound out = Filtered(ground, kHeightCut, Keep::kHigh);
  out.Normalize(kLayerPeak);
  return out;
}

StereoSound DepthLayer(const StereoSound& ground) {
  // Lowpass at 700 Hz, then three echoes of that dry sound: tap n arrives n·0.11 s later at gain
  // 0.45^n, giving 0.45, 0.2025 and about 0.091 at 0.11, 0.22 and 0.33 s.
  const StereoSound dry = Filtered(ground, kDepthCut, Keep::kLow);
  StereoSound out = dry;
  double gain = 1;
  for (int tap = 1; tap <= kEchoTaps; ++tap) {
    gain *= kEchoGain;
    // Each echo is built from dry rather than from the previous echo, so every tap has its sides
    // swapped exactly once relative to the dry sound.
    StereoSound echo = dry;
    for (size_t i = 0; i < echo.Frames(); ++i) {
      echo.left[i] *= static_cast<float>(gain);
      echo.right[i] *= static_cast<float>(gain);
    }
    std::swap(echo.left, echo.right);  // the echo comes back from the other side
    // The delay goes to Mix as a frame offset of tap·0.11 s at kSoundRate.
    out.Mix(echo, static_cast<size_t>(tap * kEchoDelay * kSoundRate));
  }
  // Normalising last brings the sum of the dry sound and its echoes to kLayerPeak.
  out.Normalize(kLayerPeak);
  return out;
}

}  // namespace qxdata
