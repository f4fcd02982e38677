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
constexpr int kLoopPasses = 3;     // a loop is the middle of three passes

}  // namespace

struct MusicRenderer::Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;

  // Renders `frames` frames and appends them.
  void Write(size_t frames, StereoSound& out) const {
    const size_t at = out.Frames();
    out.Resize(at + frames);
    fluid_synth_write_float(synth, static_cast<int>(frames), out.left.data() + at, 0, 1,
                            out.right.data() + at, 0, 1);
  }
};

MusicRenderer::MusicRenderer(const std::filesystem::path& sound_font)
    : synth_(std::make_unique<Synth>()) {
  // Our sequencer drives the synthesiser directly: no audio driver, no logging to the console.
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
    fluid_set_log_function(level, nullptr, nullptr);
  }
  synth_->settings = new_fluid_settings();
  fluid_settings_setnum(synth_->settings, "synth.sample-rate", kSoundRate);
  fluid_settings_setnum(synth_->settings, "synth.gain", kSynthGain);
  fluid_settings_setint(synth_->settings, "synth.cpu-cores", 1);
  // Only the instruments a tune plays are read from the (large) font.
  fluid_settings_setint(synth_->settings, "synth.dynamic-sample-loading", 1);
  synth_->synth = new_fluid_synth(synth_->settings);
  if (synth_->synth == nullptr ||
      fluid_synth_sfload(synth_->synth, sound_font.string().c_str(), 1) == FLUID_FAILED) {
    throw DataError(sound_font.string(), 0, "the sound font cannot be loaded");
  }
}

MusicRenderer::~MusicRenderer() {
  if (synth_->synth != nullptr) {
    delete_fluid_synth(synth_->synth);
  }
  delete_fluid_settings(synth_->settings);
}

StereoSound MusicRenderer::Render(const TuneDef& tune) {
  fluid_synth_t* s = synth_->synth;
  fluid_synth_system_reset(s);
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
      const size_t frame = k * pass + static_cast<size_t>(e.tick * static_cast<int64_t>(pass) / ticks);
      if (frame > all.Frames()) {
        synth_->Write(frame - all.Frames(), all);
      }
      if (e.velocity > 0) {
        fluid_synth_noteon(s, e.channel, e.key, e.velocity);
      } else {
        fluid_synth_noteoff(s, e.channel, e.key);
      }
    }
    synth_->Write((k + 1) * pass - all.Frames(), all);
  }
  if (!tune.loops) {
    synth_->Write(static_cast<size_t>(kTuneTail * kSoundRate), all);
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
