// The game's sound service over the real mixer, rendered without a device:
// which bank files load, how effects, short sounds and music sound (levels,
// pan and loops sample by sample), and the volume operations.
#include "sound_input/ogg_data_ctrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "sound_input/ogg_data.h"
#include "sound_input/support/ogg_encode.h"
#include "sound_input/wave_file.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

// A program folder of its own with a data folder the banks are read from.
class SoundService : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("qx_sound_test_" + std::to_string(rd()));
    fs::create_directories(root_ / "data");
    previous_ = platform::ProgramFolder();
    platform::SetProgramFolder(root_);
    sound_.InitializeWithoutDevice();
  }
  void TearDown() override {
    platform::SetProgramFolder(previous_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // A 16-bit stereo 44,100 Hz WAVE file whose frame i is (left(i), right(i)).
  void Wave(const std::string& game_name, size_t frames, int16_t left, int16_t right,
            bool ramp = false) {
    std::vector<int16_t> samples;
    for (size_t i = 0; i < frames; ++i) {
      samples.push_back(static_cast<int16_t>(left + (ramp ? i : 0)));
      samples.push_back(right);
    }
    const fs::path file = platform::DataPath(game_name);
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(platform::WriteFileAtomic(file, MixToWaveFile(samples)).ok()) << file;
  }
  void Ogg(const std::string& game_name, const std::vector<uint8_t>& bytes) {
    const fs::path file = platform::DataPath(game_name);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  std::vector<int16_t> Render(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    sound_.Mixer().Render(out);
    return out;
  }
  static int32_t Scaled(int32_t v, int32_t hundredths_db) {
    return static_cast<int32_t>((int64_t{v} * platform::AudioMixer::GainQ16(hundredths_db)) >> 16);
  }

  fs::path root_;
  fs::path previous_;
  TDDSD sound_;
};

TEST_F(SoundService, BanksEndAtTheirFirstMissingNumberAndOggWinsOverWave) {
  for (int n : {0, 1, 2, 3, 4, 6}) {
    Wave("data\\wav\\se\\se\\se00" + std::to_string(n) + ".wav", 10, 1, 1);
  }
  Wave("data\\wav\\se\\yse\\yse000.wav", 10, 1, 1);
  Wave("data\\wav\\bgm\\bgm003.wav", 10, 1, 1);  // no bgm000: the bank is empty
  Wave("data\\wav\\sse\\sse000.wav", 10, 1, 1);
  Ogg("data\\wav\\sse\\sse000.ogg", test::EncodeOgg({.Frames = 441}));
  TOggDataCtrl service(sound_);
  const SoundLoadResult loaded = service.Load();
  ASSERT_TRUE(loaded.ok()) << loaded.reason;
  EXPECT_EQ(service.Highest(TSoundBankId::kSe), 4);
  EXPECT_EQ(service.Highest(TSoundBankId::kYse), 0);
  EXPECT_EQ(service.Highest(TSoundBankId::kZse), -1);
  EXPECT_EQ(service.Highest(TSoundBankId::kBgm), -1);
  // The Ogg one: 441 decoded frames rounded up to 32,768 bytes, not the WAVE's 10 frames.
  service.PlaySSE(0, false, 0);
  Render(441 + 100);
  EXPECT_NE(sound_.GetChannel(640)->IsPlaying(), 0u);
  Render(8192);
  EXPECT_EQ(sound_.GetChannel(640)->IsPlaying(), 0u);
}

TEST_F(SoundService, LayersWithoutSeFilesAreNotLoaded) {
  Wave("data\\wav\\se\\yse\\yse000.wav", 10, 1, 1);
  TOggDataCtrl service(sound_);
  ASSERT_TRUE(service.Load(1).ok());
  EXPECT_EQ(service.Highest(TSoundBankId::kYse), -1);
}

TEST_F(SoundService, TwoEffectsAndALoopingTrackMixSampleBySample) {
  Wave("data\\wav\\se\\se\\se000.wav", 50, 10000, 10000);
  Wave("data\\wav\\se\\yse\\yse000.wav", 50, 4000, 4000);
  Wave("data\\wav\\se\\zse\\zse000.wav", 50, 3000, 3000);
  Wave("data\\wav\\sse\\sse000.wav", 20, -2000, 2000);
  Wave("data\\wav\\bgm\\bgm000.wav", 30, 100, -100, true);
  TOggDataCtrl service(sound_);
  ASSERT_TRUE(service.Load().ok());
  service.SetPanWidth(2);
  service.SetVolume(50, 100);
  service.PlaySE(0, -1000, 100, 50, 0);  // toward the left; zse silent
  service.PlaySSESide(0, 1);             // side 1: panned right by 500
  service.PlayBGM(0);
  EXPECT_TRUE(service.IsBGMPlaying(0));
  const std::vector<int16_t> out = Render(100);
  for (int i = 0; i < 100; ++i) {
    const int32_t bgm = i % 30 < 30 ? 100 + i % 30 : 0;  // loops every 30 frames
    int32_t left = Scaled(bgm, -602);
    int32_t right = Scaled(-100, -602);
    if (i < 50) {
      left += 10000 + Scaled(4000, -602);
      right += Scaled(10000, -1000) + Scaled(4000, -602 - 1000);
    }
    if (i < 20) {
      left += Scaled(-2000, -500);
      right += 2000;
    }
    ASSERT_EQ(out[2 * i], left) << "left of frame " << i;
    ASSERT_EQ(out[2 * i + 1], right) << "right of frame " << i;
  }
  EXPECT_FALSE(service.AdjustSE(0, 0, 100, 100, 100));  // played out: nothing changes
  EXPECT_TRUE(service.IsBGMPlaying(-1));
  service.StopAll();
  EXPECT_FALSE(service.IsBGMPlaying(-1));
  EXPECT_EQ(Render(10), std::vector<int16_t>(20, 0));
}

TEST_F(SoundService, MonoPlaysOnlyTheFirstLayerCentred) {
  Wave("data\\wav\\se\\se\\se000.wav", 10, 1000, 1000);
  Wave("data\\wav\\se\\yse\\yse000.wav", 10, 1000, 1000);
  Wave("data\\wav\\se\\zse\\zse000.wav", 10, 1000, 1000);
  TOggDataCtrl service(sound_);
  ASSERT_TRUE(service.Load().ok());
  service.PlaySE(0, -3000, 10, 100, 100);
  EXPECT_NE(sound_.GetChannel(512)->IsPlaying(), 0u);  // restarted, at volume 0
  const std::vector<int16_t> out = Render(1);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[1], 1000);
}

TEST_F(SoundService, NumbersOutsideTheirBankAreIgnored) {
  Wave("data\\wav\\sse\\sse000.wav", 10, 1000, 1000);
  Wave("data\\wav\\bgm\\bgm000.wav", 10, 1000, 1000);
  TOggDataCtrl service(sound_);
  ASSERT_TRUE(service.Load().ok());
  service.PlaySSE(70, false, 0);  // would be bgm channel 710
  service.PlaySSE(-1, false, 0);
  service.PlaySE(300, 0, 100, 100, 100);
  service.PlayBGM(64);
  service.StopBGM(1000);
  service.RequestSSE(300);
  service.Update();
  EXPECT_EQ(Render(1), (std::vector<int16_t>{0, 0}));
  // Requested twice in one frame: played once, from the start.
  service.RequestSSE(0);
  service.RequestSSE(0);
  service.Update();
  EXPECT_EQ(Render(1), (std::vector<int16_t>{1000, 1000}));
}

TEST_F(SoundService, VolumesHalveDoubleAndMuteOnTheLoadedChannels) {
  Wave("data\\wav\\se\\se\\se000.wav", 10, 1000, 1000);
  Wave("data\\wav\\bgm\\bgm000.wav", 10, 1000, 1000);
  TOggDataCtrl service(sound_);
  ASSERT_TRUE(service.Load().ok());
  TDDSDChannel& bgm = *sound_.GetChannel(704);
  EXPECT_EQ(bgm.Volume(), 100);  // never set: full
  service.SetVolume(25, 150);
  EXPECT_EQ(service.EffectVolume(), 100);
  service.HalveVolume();
  service.DoubleVolume();
  EXPECT_EQ(bgm.Volume(), 24);  // the odd unit is lost
  service.Mute(true, false);
  EXPECT_EQ(bgm.Volume(), -24);
  EXPECT_EQ(sound_.GetChannel(256)->Volume(), 100);
  service.PlayBGM(0);  // music started while muted is audible
  EXPECT_EQ(bgm.Volume(), 25);
  service.Mute(true, true);
  service.Mute(false, true);
  EXPECT_EQ(bgm.Volume(), 25);
  EXPECT_EQ(sound_.GetChannel(256)->Volume(), 100);
}

TEST_F(SoundService, AnOggFileThatIsNotOggVorbisStopsTheStart) {
  Wave("data\\wav\\bgm\\bgm000.wav", 10, 1, 1);
  const std::vector<uint8_t> junk(400, 'j');
  Ogg("data\\wav\\bgm\\bgm000.ogg", junk);
  TOggDataCtrl service(sound_);
  const SoundLoadResult loaded = service.Load();
  EXPECT_EQ(loaded.error, SoundLoadError::kBadOgg);
  EXPECT_NE(loaded.reason.find("bgm000.ogg"), std::string::npos);
  EXPECT_NE(loaded.reason.find("ファイルの読み込みに失敗"), std::string::npos);
}

TEST_F(SoundService, ACutOggFileIsLoggedAndStopsTheStart) {
  const std::vector<uint8_t> whole = test::EncodeOgg({.Frames = 22050});
  Ogg("data\\wav\\sse\\sse000.ogg", whole);
  Ogg("data\\wav\\sse\\sse001.ogg",
      std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
  TOggDataCtrl service(sound_);
  const SoundLoadResult loaded = service.Load();
  EXPECT_EQ(loaded.error, SoundLoadError::kBadOgg);
  EXPECT_NE(loaded.reason.find("sse001.ogg"), std::string::npos);
  std::ifstream log(root_ / "dsdebug.txt", std::ios::binary);
  std::string line;
  std::getline(log, line);
  // The log is written in the system's Japanese code page: the file name, then the reason.
  EXPECT_EQ(line.rfind("debug#00001 ... ", 0), 0u) << line;
  EXPECT_NE(line.find("sse001.ogg"), std::string::npos) << line;
  EXPECT_EQ(line.find("sse000.ogg"), std::string::npos) << line;
}

TEST_F(SoundService, AllSoundsTogetherStayWithinTheirMemory) {
  ASSERT_TRUE(BindVorbis(nullptr));                     // as the service's Load does first
  Wave("data\\wav\\sse\\sse000.wav", 22050, 100, 100);  // 88,200 bytes decoded
  Ogg("data\\wav\\sse\\sse001.ogg", test::EncodeOgg({.Frames = 44100}));  // 177,152
  const std::vector<TSoundFileJob> jobs = {
      {platform::DataPath("data\\wav\\sse\\sse000.wav"), false},
      {platform::DataPath("data\\wav\\sse\\sse001.ogg"), true}};
  const std::vector<TSoundFileResult> roomy = DecodeSoundFiles(jobs, 2, 88200 + 177152);
  EXPECT_NE(roomy[0].Pcm, nullptr);
  EXPECT_NE(roomy[1].Pcm, nullptr) << roomy[1].OggError;

  // The larger file (the WAVE) is decoded first and takes its share; the Ogg file does not fit
  // and stops the start.
  const std::vector<TSoundFileResult> tight = DecodeSoundFiles(jobs, 1, 100000);
  EXPECT_NE(tight[0].Pcm, nullptr);
  EXPECT_EQ(tight[1].Pcm, nullptr);
  EXPECT_NE(tight[1].OggError.find(kOverBudgetText), std::string::npos) << tight[1].OggError;

  // A WAVE that does not fit is logged and stays silent, as a bad one does.
  const std::vector<TSoundFileResult> none = DecodeSoundFiles(jobs, 1, 50000);
  EXPECT_EQ(none[0].Pcm, nullptr);
  EXPECT_TRUE(none[0].OggError.empty());
  std::ifstream log(root_ / "dsdebug.txt");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("sse000.wav" + std::string(kOverBudgetText)), std::string::npos) << text;
}

// Only a guard against a hang: a wait for the sound device ends as soon as it holds.
constexpr auto kHangGuard = std::chrono::seconds(60);
constexpr size_t kTenthOfASecond = 4410;  // frames at 44.1 kHz

// The frames of the music's samples (100, 100) a card file holds in its first second.
size_t MusicFrames(const fs::path& card) {
  std::ifstream in(card, std::ios::binary);
  std::vector<int16_t> heard(44100 * 2);
  in.read(reinterpret_cast<char*>(heard.data()), static_cast<std::streamsize>(heard.size() * 2));
  const size_t frames = static_cast<size_t>(in.gcount()) / 4;
  size_t music = 0;
  for (size_t i = 0; i < frames; ++i) {
    music += heard[2 * i] == 100 && heard[2 * i + 1] == 100 ? 1 : 0;
  }
  return music;
}

TEST_F(SoundService, ALostDeviceIsLoggedOnceAndTheSoundComesBackOnTheNextOne) {
  // SDL's disk driver writing to /dev/full: every write fails, so SDL takes the device for gone,
  // as it does when a sound card is unplugged. Then a working "card" (a file) appears.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  Wave("data\\wav\\sse\\sse000.wav", 4410, 1000, 1000);  // 0.1 s
  Wave("data\\wav\\bgm\\bgm000.wav", 4410, 100, 100);
  const fs::path next_card = root_ / "next_card.raw";
  const auto log_lines = [&] {
    std::ifstream log(root_ / "dsdebug.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
      lines.push_back(line);
    }
    return lines;
  };
  bool ended = false;
  {
    TDDSD card;
    if (!card.Initialize()) {
      GTEST_SKIP() << "SDL's disk driver cannot open /dev/full here";
    }
    TOggDataCtrl service(card);
    ASSERT_TRUE(service.Load().ok());
    service.PlayBGM(0);
    service.PlaySSE(0, false, 0);
    const TDDSDChannel& sse = *card.GetChannel(640);
    // Frames until `done` holds; the guard only ends a hang.
    const auto frames_until = [&](const std::function<bool()>& done) {
      const auto guard = std::chrono::steady_clock::now() + kHangGuard;
      while (std::chrono::steady_clock::now() < guard && !done()) {
        service.Update();  // once per frame
        ended = ended || (sse.IsPlaying() & platform::kStatusPlaying) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return done();
    };
    ASSERT_TRUE(frames_until([&] { return !log_lines().empty(); }));
    ASSERT_EQ(log_lines().size(), 1u);
    setenv("SDL_DISKAUDIOFILE", next_card.c_str(), 1);
    EXPECT_TRUE(frames_until([&] { return ended && MusicFrames(next_card) > kTenthOfASecond; }))
        << MusicFrames(next_card) << " frames of the music on the new card";
    EXPECT_TRUE(service.IsBGMPlaying(0));  // the music loops on throughout
  }
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIODELAY");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_TRUE(ended);  // the short sound played out although nothing was heard
  const std::vector<std::string> lines = log_lines();
  ASSERT_EQ(lines.size(), 1u);  // tried again each second, logged once
  EXPECT_NE(lines[0].find("the sound device was lost"), std::string::npos) << lines[0];
}

TEST_F(SoundService, ABadWaveIsLoggedAndStaysSilent) {
  const fs::path file = platform::DataPath("data\\wav\\sse\\sse000.wav");
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "RIFF\x04\0\0\0WAVE";
  TOggDataCtrl service(sound_);
  ASSERT_TRUE(service.Load().ok());
  EXPECT_EQ(service.Highest(TSoundBankId::kSse), 0);
  service.PlaySSE(0, false, 0);
  EXPECT_EQ(sound_.GetChannel(640)->IsPlaying(), 0u);
  std::ifstream log(root_ / "dsdebug.txt");
  std::string line;
  std::getline(log, line);
  EXPECT_NE(line.find("debug#"), std::string::npos);
  EXPECT_NE(line.find("sse000.wav"), std::string::npos);
}

// Two seconds of music with a loop point and an effect on top, written where the test runs as
// "sound_service_mix.wav" so the mix can be listened to (and measured with sox).
TEST_F(SoundService, AMixCanBeWrittenToAWaveFile) {
  const std::vector<uint8_t> track = test::EncodeOgg({.Frames = 44100, .Frequency = 330});
  Ogg("data\\wav\\bgm\\bgm000.ogg", test::WithLoopHeader(track, {{0.25f, 0.75f, -1}}));
  Ogg("data\\wav\\se\\se\\se000.ogg", test::EncodeOgg({.Frames = 8820, .Frequency = 880}));
  TOggDataCtrl service(sound_);
  ASSERT_TRUE(service.Load().ok());
  service.SetPanWidth(2);
  service.PlayBGM(0);
  std::vector<int16_t> mix = Render(44100);
  service.PlaySE(0, 1200, 100, 0, 0);
  const std::vector<int16_t> more = Render(44100);
  mix.insert(mix.end(), more.begin(), more.end());
  EXPECT_TRUE(service.IsBGMPlaying(0));
  int32_t peak = 0;
  for (int16_t v : mix) {
    peak = std::max<int32_t>(peak, std::abs(v));
  }
  EXPECT_GT(peak, 8000);
  EXPECT_LT(peak, 32767);
  EXPECT_TRUE(
      platform::WriteFileAtomic(previous_ / "sound_service_mix.wav", MixToWaveFile(mix)).ok());
}

}  // namespace
}  // namespace qx
