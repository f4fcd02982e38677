#include "qxsim/sim_sound.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <ostream>

#include "match/headless_match.h"
#include "match/match_run.h"
#include "platform/audio_mixer.h"
#include "qxsim/sim_run.h"
#include "sound_input/ddsd.h"
#include "sound_input/ogg_data_ctrl.h"

namespace qx {

namespace {

namespace fs = std::filesystem;

constexpr int kFramesPerSecond = 60;
constexpr size_t kSoundPerFrame = platform::kMixRate / kFramesPerSecond;  // 735 stereo frames
constexpr int kTailFrames = 3 * kFramesPerSecond;  // the result jingle rings on after the match
// The first configuration's sound settings: music 25 %, effects 50 %, stereo.
constexpr int32_t kMusicVolume = 25;
constexpr int32_t kEffectVolume = 50;
constexpr int32_t kPanWidth = 2;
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

// A 16-bit stereo 44,100 Hz WAVE file, its sizes filled in when it is closed.
class WaveWriter {
 public:
  explicit WaveWriter(const fs::path& file) : out_(file, std::ios::binary) { Header(0); }
  void Append(const std::vector<int16_t>& samples) {
    for (const int16_t s : samples) {
      Little(static_cast<uint16_t>(s), 2);
    }
    bytes_ += static_cast<uint32_t>(samples.size() * 2);
  }
  bool Close() {
    out_.seekp(0);
    Header(bytes_);
    out_.close();
    return !out_.fail();
  }

 private:
  void Little(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) {
      out_.put(static_cast<char>(v >> (8 * i)));
    }
  }
  void Header(uint32_t data) {
    out_.write("RIFF", 4);
    Little(36 + data, 4);
    out_.write("WAVEfmt ", 8);
    Little(16, 4);
    Little(1, 2);  // PCM
    Little(platform::kMixChannels, 2);
    Little(platform::kMixRate, 4);
    Little(platform::kMixRate * platform::kMixBytesPerFrame, 4);
    Little(platform::kMixBytesPerFrame, 2);
    Little(16, 2);
    out_.write("data", 4);
    Little(data, 4);
  }

  std::ofstream out_;
  uint32_t bytes_ = 0;
};

}  // namespace

int RunSimWithSound(const TSimArgs& args, std::ostream& out, std::ostream& err) {
  const fs::path& wav = args.Wav;
  auto m = std::make_unique<THeadlessMatch>();
  std::string why;
  if (!m->Load(args.DataDir, why)) {
    err << "qxsim: " << why << "\n";
    return 1;
  }
  TDDSD device;
  device.InitializeWithoutDevice();
  TOggDataCtrl sound(device);
  sound.GameFolder = args.DataDir;
  if (!sound.Load(&why)) {
    err << "qxsim: " << why << "\n";
    return 1;
  }
  if (sound.Highest(TSoundBankId::Se) < 0) {
    err << "qxsim: no sound banks in " << (args.DataDir / "data" / "wav").string() << "\n";
    return 1;
  }
  sound.SetVolume(kMusicVolume, kEffectVolume);
  sound.SetPanWidth(kPanWidth);
  m->Env.Sound = &sound;
  m->Start({args.Seed, args.TeamA, args.TeamB, args.Level, -1});
  SoundHooks hooks(sound, *m);
  WaveWriter writer(wav);
  std::vector<int16_t> mix(kSoundPerFrame * platform::kMixChannels);
  const auto mix_frame = [&] {
    sound.Update();
    device.Mixer().Render(mix);
    writer.Append(mix);
  };
  int64_t frame = 0;
  bool over = false;
  while (!over && !(args.Frames >= 0 && frame >= args.Frames)) {
    over = m->Run->Step(hooks);
    ++frame;
    mix_frame();
  }
  for (int tail = 0; tail < kTailFrames; ++tail) {
    mix_frame();
  }
  m->Env.Sound = nullptr;
  if (!writer.Close()) {
    err << "qxsim: cannot write " << wav.string() << "\n";
    return 1;
  }
  out << "result winner=" << WinnerText(*m) << " frames=" << frame << " sound=" << wav.string()
      << "\n";
  return 0;
}

}  // namespace qx
