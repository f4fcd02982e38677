// The sound component over the real mixer, rendered without a device: the
// volume scale, format flags, channels that share one sound, and the channel
// numbers it refuses.
#include "sound_input/sound_channels.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/support/temp_program_folder.h"
#include "platform/text_codec.h"

namespace qx {
namespace {

// Each case follows 2000·log10(volume/100) in hundredths of a decibel: 50 gives 2000·(−0.301) ≈
// −602, and 10 gives −2000. Volumes above 100 clamp to 0, and 0 or below floor at −8000.
TEST(SoundComponent, VolumesBecomeAttenuationsOnTheDecibelScale) {
  const struct {
    int32_t volume;
    int32_t hundredths_db;
  } cases[] = {{150, 0},    {100, 0},   {50, -602}, {25, -1204},
               {10, -2000}, {1, -4000}, {0, -8000}, {-25, -8000}};
  for (const auto& c : cases) {
    EXPECT_EQ(VolumeToAttenuation(c.volume), c.hundredths_db) << c.volume;
  }
}

// Each supported mix of rate, depth and channel count maps to its own single bit. 48000 Hz or 24
// bits matches none and yields 0.
TEST(SoundComponent, FormatFlagsNameRateDepthAndChannels) {
  const struct {
    int32_t rate;
    int32_t bits;
    bool stereo;
    uint32_t flag;
  } cases[] = {{11025, 8, false, 0x001},  {22050, 8, false, 0x010},  {44100, 8, false, 0x100},
               {44100, 16, false, 0x400}, {22050, 16, false, 0x040}, {44100, 16, true, 0x800},
               {11025, 8, true, 0x002},   {48000, 16, false, 0},     {44100, 24, false, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(WaveFormatFlag(c.rate, c.bits, c.stereo), c.flag)
        << c.rate << " Hz " << c.bits << " bits " << (c.stereo ? "stereo" : "mono");
  }
}

class SoundChannels : public ::testing::Test {
 protected:
  SoundChannels() {
    sound_.InitializeWithoutDevice();
    auto pcm = std::make_shared<platform::PcmData>();
    // Eight interleaved stereo frames, left 1000+i and right −1000−i, so each rendered sample
    // shows which source frame and which side it came from.
    for (int16_t i = 0; i < 8; ++i) {
      pcm->samples.push_back(static_cast<int16_t>(1000 + i));
      pcm->samples.push_back(static_cast<int16_t>(-1000 - i));
    }
    wave_ = std::make_unique<TDDSDWaveData>(sound_, pcm);
  }
  // Asks the mixer for frames·2 samples, two per stereo frame, interleaved left then right.
  std::vector<int16_t> Render(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    sound_.Mixer().Render(out);
    return out;
  }

  // Declared before sound_, the folder is built first and destroyed last, so it exists for the
  // whole life of the sound component.
  test::TTempProgramFolder folder_;
  // The 16 sets the channel table's size: channels 0 to 15 exist, which the out-of-range test
  // relies on.
  TDDSD sound_{16};
  std::unique_ptr<TDDSDWaveData> wave_;
};

TEST_F(SoundChannels, AFreshChannelPlaysAtFullVolumeAndVolumesAreCappedOrMuted) {
  TDDSDChannel& ch = *sound_.GetChannel(3);
  ch.SetWaveData(wave_.get());
  EXPECT_EQ(ch.Volume(), 100);
  ch.Play(true);
  const std::vector<int16_t> full = Render(2);
  EXPECT_EQ(full, (std::vector<int16_t>{1000, -1000, 1001, -1001}));
  // 150 is capped to 100, but −25 below is kept as given, renders silence, and leaves the playing
  // bit set.
  ch.SetVolume(150);
  EXPECT_EQ(ch.Volume(), 100);
  ch.SetVolume(-25);
  EXPECT_EQ(ch.Volume(), -25);  // remembered, and silent
  EXPECT_EQ(Render(2), std::vector<int16_t>(4, 0));
  EXPECT_NE(ch.IsPlaying() & platform::kStatusPlaying, 0u);  // still running, only muted
}

TEST_F(SoundChannels, OneSoundOnTwoChannelsPlaysIndependentlyOnEach) {
  TDDSDChannel& a = *sound_.GetChannel(1);
  TDDSDChannel& b = *sound_.GetChannel(2);
  a.SetWaveData(wave_.get());
  b.SetWaveData(wave_.get());
  a.Play(true);
  EXPECT_EQ(Render(2), (std::vector<int16_t>{1000, -1000, 1001, -1001}));
  // Pan −10000 silences b's right side. The mix then holds a's frames 2 and 3 plus b's frames 0
  // and 1 on the left, and only a's frames on the right.
  b.SetPan(-10000);  // right side silent
  b.Play(true);
  // a goes on from frame 2, b starts at frame 0, on the left only.
  EXPECT_EQ(Render(2), (std::vector<int16_t>{1002 + 1000, -1002, 1003 + 1001, -1003}));
  a.Stop();
  EXPECT_EQ(a.IsPlaying(), 0u);
  // With a stopped, only b sounds, at its frame 2: 1002 on the left and 0 on the right.
  EXPECT_EQ(Render(1), (std::vector<int16_t>{1002, 0}));
  // A nullptr wave leaves nothing to play, so Play sets no status bit and the mix renders 0.
  b.SetWaveData(nullptr);  // emptied: plays nothing, reports nothing
  b.Play(true);
  EXPECT_EQ(b.IsPlaying(), 0u);
  EXPECT_EQ(Render(1), std::vector<int16_t>(2, 0));
}

TEST_F(SoundChannels, AChannelNumberOutsideTheTableIsLoggedAndGivesNoChannel) {
  { std::ofstream(folder_.Path / "dsdebug.txt") << "an earlier run\r\n"; }
  // Channel 15 is the last valid one. 16 and −1 each give nullptr and write one log line, numbered
  // from 00001, ended by CRLF and encoded in CP932.
  EXPECT_EQ(sound_.GetChannel(15), sound_.GetChannel(sound_.ChannelCount() - 1));
  EXPECT_EQ(sound_.GetChannel(16), nullptr);
  EXPECT_EQ(sound_.GetChannel(-1), nullptr);
  std::ifstream in(folder_.Path / "dsdebug.txt", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string expected =
      "debug#00001 ... " +
      platform::Utf8ToCp932("チャンネル番号16は無効です、0～15の範囲で指定してください") +
      "\r\ndebug#00002 ... " +
      platform::Utf8ToCp932("チャンネル番号-1は無効です、0～15の範囲で指定してください") + "\r\n";
  EXPECT_EQ(log, expected);  // the earlier run's lines are gone
}

}  // namespace
}  // namespace qx
