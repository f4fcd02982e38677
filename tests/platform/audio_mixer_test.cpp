// The mixer as the audio callback runs it: levels, pan, loops and the status
// that the sound code reads, checked sample by sample on rendered output; and
// the same mixer pulled by SDL's real audio device (dummy driver).
#include "platform/audio_mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/audio_output.h"

namespace {

using platform::AudioMixer;
using platform::PcmData;
using platform::PcmRef;

// A sound whose frame i holds (left, right) = (base + i, -(base + i)).
PcmRef Ramp(size_t frames, int16_t base) {
  auto pcm = std::make_shared<PcmData>();
  for (size_t i = 0; i < frames; ++i) {
    pcm->samples.push_back(static_cast<int16_t>(base + i));
    pcm->samples.push_back(static_cast<int16_t>(-(base + static_cast<int>(i))));
  }
  return pcm;
}

std::vector<int16_t> Render(AudioMixer& mixer, size_t frames) {
  std::vector<int16_t> out(frames * 2, 7);
  mixer.Render(out);
  return out;
}

int32_t Scaled(int32_t sample, int32_t hundredths_db) {
  return static_cast<int32_t>((int64_t{sample} * AudioMixer::GainQ16(hundredths_db)) >> 16);
}

TEST(AudioMixer, GainFollowsTheAttenuationAndIsSilentFromMinus8000) {
  EXPECT_EQ(AudioMixer::GainQ16(0), 65536);
  EXPECT_NEAR(AudioMixer::GainQ16(-602), 32768, 40);
  EXPECT_NEAR(AudioMixer::GainQ16(-2000), 6554, 1);
  EXPECT_EQ(AudioMixer::GainQ16(-8000), 0);
  EXPECT_EQ(AudioMixer::GainQ16(-9000), 0);
}

TEST(AudioMixer, TwoChannelsSumSampleBySampleWithTheirLevelsAndPans) {
  AudioMixer mixer(4);
  mixer.SetBuffer(0, Ramp(100, 1000));
  mixer.SetBuffer(1, Ramp(100, 2000));
  mixer.SetAttenuation(1, -602);
  mixer.SetPan(1, 1000);  // toward the right: the left side is attenuated by 10 dB more
  mixer.Play(0, false, true);
  mixer.Play(1, false, true);
  const std::vector<int16_t> out = Render(mixer, 150);
  for (int i = 0; i < 100; ++i) {
    const int32_t a = 1000 + i;
    const int32_t b = 2000 + i;
    ASSERT_EQ(out[2 * i], a + Scaled(b, -602 - 1000)) << "left of frame " << i;
    ASSERT_EQ(out[2 * i + 1], -a + Scaled(-b, -602)) << "right of frame " << i;
  }
  for (int i = 100; i < 150; ++i) {
    ASSERT_EQ(out[2 * i], 0);  // both ran out: silence, not stale samples
    ASSERT_EQ(out[2 * i + 1], 0);
  }
  EXPECT_EQ(mixer.Status(0), 0u);
  EXPECT_EQ(mixer.Status(1), 0u);
}

TEST(AudioMixer, ALoopWrapsToItsStartAndKeepsReportingLooping) {
  AudioMixer mixer(1);
  mixer.SetBuffer(0, Ramp(10, 100));
  mixer.Play(0, true, true);
  const std::vector<int16_t> out = Render(mixer, 35);
  for (int i = 0; i < 35; ++i) {
    ASSERT_EQ(out[2 * i], 100 + i % 10) << "frame " << i;
  }
  EXPECT_EQ(mixer.Status(0), platform::kStatusPlaying | platform::kStatusLooping);
  mixer.Stop(0);
  EXPECT_EQ(mixer.Status(0), 0u);
  EXPECT_EQ(Render(mixer, 4), std::vector<int16_t>(8, 0));
}

TEST(AudioMixer, StatusIsWhatWasPlayedNotWhatWasAsked) {
  AudioMixer mixer(1);
  mixer.SetBuffer(0, Ramp(100, 1));
  mixer.Play(0, false, true);
  EXPECT_EQ(mixer.Status(0), platform::kStatusPlaying);  // asked for: playing until played out
  Render(mixer, 60);
  EXPECT_EQ(mixer.Status(0), platform::kStatusPlaying);
  Render(mixer, 60);
  EXPECT_EQ(mixer.Status(0), 0u);
  // A restart queued before the callback notices the end is not undone by it.
  mixer.Play(0, false, true);
  Render(mixer, 10);
  EXPECT_EQ(mixer.Status(0), platform::kStatusPlaying);
}

TEST(AudioMixer, SilentAndPannedFullySideAreExact) {
  AudioMixer mixer(2);
  mixer.SetBuffer(0, Ramp(8, 5000));
  mixer.SetAttenuation(0, -8000);
  mixer.Play(0, false, true);
  mixer.SetBuffer(1, Ramp(8, 3000));
  mixer.SetPan(1, -10000);  // all left
  mixer.Play(1, false, true);
  const std::vector<int16_t> out = Render(mixer, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(out[2 * i], 3000 + i);
    EXPECT_EQ(out[2 * i + 1], 0);
  }
}

// Sums past full scale are turned down by the limiter: no sample reaches full scale, none
// wraps, and the gain comes back so that normal levels then pass unchanged.
TEST(AudioMixer, LoudSumsAreLimitedBelowFullScaleAndTheGainComesBack) {
  AudioMixer mixer(3);
  auto loud = std::make_shared<PcmData>();
  for (int i = 0; i < 4410; ++i) {  // 0.1 s of a square wave at 30,000 on each channel
    const int16_t v = (i / 50) % 2 == 0 ? 30000 : -30000;
    loud->samples.push_back(v);
    loud->samples.push_back(static_cast<int16_t>(-v));
  }
  for (int ch = 0; ch < 3; ++ch) {
    mixer.SetBuffer(ch, loud);
    mixer.Play(ch, false, true);
  }
  const std::vector<int16_t> burst = Render(mixer, 4410);
  EXPECT_NEAR(burst[0], AudioMixer::kLimitLevel, 1);  // the gain is rounded down
  EXPECT_NEAR(burst[1], -AudioMixer::kLimitLevel, 1);
  for (const int16_t v : burst) {
    ASSERT_LE(std::abs(v), AudioMixer::kLimitLevel);
  }
  // A quiet sound after half a second of silence is as it was mixed.
  Render(mixer, 22050);
  mixer.SetBuffer(0, Ramp(64, 12000));
  mixer.Play(0, false, true);
  const std::vector<int16_t> after = Render(mixer, 64);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(after[2 * i], 12000 + i);
    EXPECT_EQ(after[2 * i + 1], -(12000 + i));
  }
}

TEST(AudioMixer, PositionAndChannelNumbersOutsideTheTableAreHarmless) {
  AudioMixer mixer(1);
  mixer.SetBuffer(0, Ramp(10, 0));
  mixer.SetPosition(0, 7);
  mixer.Play(0, false, false);
  mixer.Play(5, false, true);
  mixer.SetBuffer(-1, Ramp(1, 0));
  EXPECT_EQ(mixer.Status(5), 0u);
  const std::vector<int16_t> out = Render(mixer, 4);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[4], 9);
  EXPECT_EQ(out[6], 0);
}

// The loop thread and the window thread command channels of their own while the callback
// renders: each status read right after a play is what that play asked for (or, for a single
// play, already played out), and in the end every channel is as its thread's last commands
// left it: none lost, none taken out of order.
TEST(AudioMixer, CommandsFromTwoThreadsWhileRenderingAllTakeEffectInOrder) {
  constexpr int kChannelsPerThread = 16;
  constexpr int kRounds = 2000;  // a whole number of passes over each thread's channels
  constexpr size_t kSoundFrames = 64;
  constexpr int32_t kFull = 0;
  constexpr int32_t kHalf = -602;
  static_assert(kRounds % kChannelsPerThread == 0);
  AudioMixer mixer(2 * kChannelsPerThread);
  const PcmRef pcm = Ramp(kSoundFrames, 0);
  // Every other pass over a thread's channels turns them down, the last one full again.
  const auto level_of = [](int round) {
    return (kRounds - 1 - round) / kChannelsPerThread % 2 == 0 ? kFull : kHalf;
  };
  // Even channels loop, odd ones play once.
  const auto loops = [](int channel) { return channel % 2 == 0; };
  std::atomic<bool> stop{false};
  std::thread render([&] {
    std::vector<int16_t> out(512 * 2);
    while (!stop.load()) {
      mixer.Render(out);
    }
  });
  std::atomic<int> statuses_not_as_asked{0};
  const auto drive = [&](int first) {
    for (int round = 0; round < kRounds; ++round) {
      const int ch = first + round % kChannelsPerThread;
      mixer.SetBuffer(ch, pcm);
      mixer.SetAttenuation(ch, level_of(round));
      mixer.Play(ch, loops(ch), true);
      const uint32_t status = mixer.Status(ch);
      const bool as_asked = loops(ch)
                                ? status == (platform::kStatusPlaying | platform::kStatusLooping)
                                : status == platform::kStatusPlaying || status == 0;
      if (!as_asked) {
        ++statuses_not_as_asked;
      }
    }
  };
  std::thread loop(drive, 0);
  std::thread window(drive, kChannelsPerThread);
  loop.join();
  window.join();
  stop.store(true);
  render.join();
  EXPECT_EQ(statuses_not_as_asked.load(), 0);

  // What the callback has not taken yet it takes now; the single plays run out (a sound is
  // reported played out by the pass after the one that mixed its last frame).
  Render(mixer, 2 * kSoundFrames);
  int looping = 0;
  for (int ch = 0; ch < mixer.ChannelCount(); ++ch) {
    EXPECT_EQ(mixer.Status(ch),
              loops(ch) ? platform::kStatusPlaying | platform::kStatusLooping : 0u)
        << "channel " << ch;
    mixer.SetPosition(ch, 0);
    looping += loops(ch) ? 1 : 0;
  }
  // Every loop plays its sound at the last level asked for it.
  const std::vector<int16_t> out = Render(mixer, kSoundFrames);
  for (size_t i = 0; i < kSoundFrames; ++i) {
    const int32_t sample = static_cast<int32_t>(i);
    ASSERT_EQ(out[2 * i], looping * Scaled(sample, kFull)) << "left of frame " << i;
    ASSERT_EQ(out[2 * i + 1], looping * Scaled(-sample, kFull)) << "right of frame " << i;
  }
}

TEST(AudioOutput, TheDevicesCallbackPlaysTheMixerOut) {
  AudioMixer mixer(1);
  platform::AudioOutput output;
  if (!output.Open(mixer)) {
    GTEST_SKIP() << "no audio device: " << output.Error();
  }
  mixer.SetBuffer(0, Ramp(441, 1));  // 10 ms
  mixer.Play(0, false, true);
  // Only a guard against a hang: the loop ends once the sound has played out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (mixer.Status(0) != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(mixer.Status(0), 0u);  // the callback has mixed it to its end
  output.Close();
}

}  // namespace
