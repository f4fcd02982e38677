// Playing tunes through FluidSynth: our own sequencer feeds the synthesiser
// note by note at exact frame positions, so a loop's length is exact.
#include "sound_music.h"

#include <fluidsynth.h>

#include <algorithm>

#include "data_error.h"

namespace qxdata {

namespace {

constexpr int kCcVolume = 7;
constexpr int kCcPan = 10;
constexpr int kCcReverb = 91;
constexpr int kReverbSend = 30;
constexpr double kSynthGain = 0.4;
constexpr double kTuneTail = 1.5;  // seconds a jingle rings on after its last note
// A loop is the second of two passes: it starts with the tails of the notes that end the
// first, just as it will when it comes round again.
constexpr int kLoopPasses = 2;

// One synthesiser over the sound font, released in one place.
class Synth {
 public:
  explicit Synth(const std::filesystem::path& sound_font) {
    // Our sequencer drives the synthesiser directly: no audio driver, no console log.
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
      fluid_set_log_function(level, nullptr, nullptr);
    }
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.sample-rate", kSoundRate);
    fluid_settings_setnum(settings_, "synth.gain", kSynthGain);
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    // Only the instruments a tune plays are read from the (large) font.
    fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
    synth_ = new_fluid_synth(settings_);
    if (synth_ == nullptr ||
        fluid_synth_sfload(synth_, sound_font.string().c_str(), 1) == FLUID_FAILED) {
      throw DataError(sound_font.string(), 0, "the sound font cannot be loaded");
    }
  }
  ~Synth() {
    if (synth_ != nullptr) {
      delete_fluid_synth(synth_);
    }
    delete_fluid_settings(settings_);
  }
  Synth(const Synth&) = delete;
  Synth& operator=(const Synth&) = delete;

  fluid_synth_t* Get() const { return synth_; }
  // Renders `frames` frames and appends them.
  void Write(size_t frames, StereoSound& out) const {
    const size_t at = out.Frames();
    out.Resize(at + frames);
    fluid_synth_write_float(synth_, static_cast<int>(frames), out.left.data() + at, 0, 1,
                            out.right.data() + at, 0, 1);
  }

 private:
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
};

}  // namespace

void PrepareSynthesisers() {
  fluid_settings_t* settings = new_fluid_settings();
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (synth != nullptr) {
    delete_fluid_synth(synth);
  }
  delete_fluid_settings(settings);
}

StereoSound RenderTune(const TuneDef& tune, const std::filesystem::path& sound_font) {
  const Synth synth(sound_font);
  fluid_synth_t* s = synth.Get();
  for (const PartSetup& p : tune.parts) {
    if (p.program >= 0) {
      fluid_synth_program_change(s, p.channel, p.program);
    }
    fluid_synth_cc(s, p.channel, kCcVolume, p.volume);
    fluid_synth_cc(s, p.channel, kCcPan, p.pan);
    fluid_synth_cc(s, p.channel, kCcReverb, kReverbSend);
  }
  const size_t pass = tune.Frames();
  const int passes = tune.loops ? kLoopPasses : 1;
  const int64_t ticks = tune.Ticks();
  StereoSound all;
  for (int k = 0; k < passes; ++k) {
    for (const NoteEvent& e : tune.events) {
      const size_t frame =
          k * pass + static_cast<size_t>(e.tick * static_cast<int64_t>(pass) / ticks);
      if (frame > all.Frames()) {
        synth.Write(frame - all.Frames(), all);
      }
      if (e.velocity > 0) {
        fluid_synth_noteon(s, e.channel, e.key, e.velocity);
      } else {
        fluid_synth_noteoff(s, e.channel, e.key);
      }
    }
    synth.Write((k + 1) * pass - all.Frames(), all);
  }
  if (!tune.loops) {
    synth.Write(static_cast<size_t>(kTuneTail * kSoundRate), all);
    all.Normalize(kMusicPeak);
    return all;
  }
  StereoSound loop;
  loop.loops = true;
  loop.left.assign(all.left.begin() + pass, all.left.begin() + 2 * pass);
  loop.right.assign(all.right.begin() + pass, all.right.begin() + 2 * pass);
  loop.Normalize(kMusicPeak);
  return loop;
}

}  // namespace qxdata
