#include "qxsim/sim_sound.h"

#include <algorithm>
#include <cstdint>
#include <ostream>

#include "app/shell/game_config.h"
#include "match/headless_match.h"
#include "match/match_run.h"
#include "platform/audio_mixer.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "qxsim/sim_run.h"
#include "sound_input/ogg_data_ctrl.h"
#include "sound_input/sound_channels.h"
#include "sound_input/wave_file.h"

namespace qx {

namespace {

namespace fs = std::filesystem;

constexpr int kFramesPerSecond = 60;
constexpr size_t kSoundPerFrame = platform::kMixRate / kFramesPerSecond;  // 735 stereo frames
constexpr int kTailFrames = 3 * kFramesPerSecond;  // the result jingle rings on after the match
constexpr int32_t kWhistle = 6;
constexpr int32_t kWinJingle = 7;
constexpr int32_t kDrawJingle = 9;
constexpr int32_t kWinnerDraw = 2;
constexpr int32_t kFirstCourtMusic = 2;
constexpr int32_t kLastCourt = 4;

// The match scene's sounds, as the headless match meets them (both sides are the computer).
class SoundHooks final : public TMatchRunHooks {
 public:
  SoundHooks(TSoundService& sound, const THeadlessMatch& match) : sound_(sound), match_(match) {}
  // Asked every step of the countdown; the whistle blows once.
  void StartWhistle() override {
    if (!whistled_) {
      whistled_ = true;
      sound_.PlaySSE(kWhistle, false, 0);
    }
  }
  void StartMusic() override {
    const int32_t court = std::clamp<int32_t>(match_.Scene.Settings.Court, 0, kLastCourt);
    sound_.PlayBGM(court + kFirstCourtMusic);
  }
  void StopMusic() override { sound_.StopBGM(-1); }
  void AnnounceResult() override {
    sound_.PlaySSE(match_.Winner() == kWinnerDraw ? kDrawJingle : kWinJingle, true, 0);
  }

 private:
  TSoundService& sound_;
  const THeadlessMatch& match_;
  bool whistled_ = false;
};

}  // namespace

int RunSimWithSound(const TSimArgs& args, std::ostream& out, std::ostream& err) {
  const fs::path& wav = args.Wav;
  auto m = std::make_unique<THeadlessMatch>();
  if (const THeadlessLoad loaded = m->Load(args.DataDir); !loaded.ok()) {
    err << "qxsim: " << loaded.reason << "\n";
    return 1;
  }
  TDDSD device;
  device.InitializeWithoutDevice();
  TOggDataCtrl sound(device);
  sound.GameFolder = args.DataDir;
  if (const SoundLoadResult loaded = sound.Load(); !loaded.ok()) {
    err << "qxsim: " << loaded.reason << "\n";
    return 1;
  }
  if (sound.Highest(TSoundBankId::kSe) < 0) {
    err << "qxsim: no sound banks in " << (args.DataDir / "data" / "wav").string() << "\n";
    return 1;
  }
  // The sound settings of the data pack's configuration (a player's first), as the game
  // would start with them, unless the command line names the volumes.
  platform::SetProgramFolder(args.DataDir);
  const TCfgLoad load = LoadConfigFile();
  const TQXCfgRec cfg = load.ok() ? load.Cfg : DefaultConfig();
  sound.SetVolume(args.MusicVolume >= 0 ? args.MusicVolume : cfg.BgmVolume,
                  args.EffectVolume >= 0 ? args.EffectVolume : cfg.SeVolume);
  sound.SetPanWidth(cfg.SePanWidth);
  m->Env.Sound = &sound;
  m->Start({args.Seed, args.TeamA, args.TeamB, args.Level, -1});
  SoundHooks hooks(sound, *m);
  std::vector<int16_t> whole;  // the match's sound, written as one WAVE file at the end
  std::vector<int16_t> mix(kSoundPerFrame * platform::kMixChannels);
  const auto mix_frame = [&] {
    sound.Update();
    device.Mixer().Render(mix);
    whole.insert(whole.end(), mix.begin(), mix.end());
  };
  while (!m->Over() && !(args.Frames >= 0 && m->Frame() >= args.Frames)) {
    m->Step(hooks);
    mix_frame();
  }
  for (int tail = 0; tail < kTailFrames; ++tail) {
    mix_frame();
  }
  m->Env.Sound = nullptr;
  if (!platform::WriteFileAtomic(wav, MixToWaveFile(whole)).ok()) {
    err << "qxsim: cannot write " << wav.string() << "\n";
    return 1;
  }
  out << ResultLine(*m) << "\nsound " << wav.string() << "\n";
  return 0;
}

}  // namespace qx
