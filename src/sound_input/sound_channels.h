// The sound component: our mixer with its fixed table of 1000 channels over
// one audio device, the sound data ("waves") the channels play, and the sound
// log "dsdebug.txt". A wave is decoded sound shared by every channel it is put
// on; each channel keeps its own volume, pan and position.
//
// Without an audio device the component stays uninitialised: waves are empty,
// channels silent, and the game runs without sound. A component initialised
// without a device is driven by calling the mixer's Render itself (a match's
// sound written to a file).
//
// Threads: channels are driven from the loop thread and the window thread; the
// caller (the sound service) serialises its own calls, the mixer takes its
// commands under its own lock and its callback never waits on the game.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "sound_input/wave_file.h"

namespace qx {

inline constexpr int kSoundChannelCount = 1000;
inline constexpr int32_t kFullVolume = 100;

// The attenuation (hundredths of a decibel) of a volume percentage: -8000 at 0 and below, 0 at
// 100 and above, else round(2000 x log10(v / 100)).
int32_t VolumeToAttenuation(int32_t v);
// The capability bit of a PCM format: 0x001 11,025 Hz, 0x010 22,050 Hz, 0x100 44,100 Hz; times 4
// for 16 bits, times 2 for stereo; 0 for any other rate or bit depth.
uint32_t WaveFormatFlag(int32_t rate, int32_t bits, bool stereo);

// The sound of a WAVE file at the mixer's format, its memory taken from the budget; a file that
// cannot be read or played, or does not fit, is logged (its name and why) and gives null.
platform::PcmRef LoadWAV(const std::filesystem::path& file, TSoundBudget& budget);

// Appends one line (UTF-8 text, written Shift-JIS) to "dsdebug.txt" beside the program.
void DSDebugMessage(std::string_view text);

class TDDSD;

// Sound data ready to play.
class TDDSDWaveData {
 public:
  // Decoded sound (empty when the component is not initialised or pcm is null).
  TDDSDWaveData(const TDDSD& owner, platform::PcmRef pcm);

  const platform::PcmRef& Pcm() const { return pcm_; }
  bool Empty() const { return pcm_ == nullptr; }

 private:
  platform::PcmRef pcm_;
};

class TDDSDChannel {
 public:
  TDDSDChannel(platform::AudioMixer& mixer, int number) : mixer_(&mixer), number_(number) {}

  // Puts the wave on the channel (null: empty); the channel stops.
  void SetWaveData(const TDDSDWaveData* wave);
  void Play(bool from_start);
  void PlayLoop(bool from_start);
  void Stop();
  // Percent, capped at 100; negative is muted and remembers its level. Full at creation.
  void SetVolume(int32_t v);
  int32_t Volume() const { return volume_; }
  // Hundredths of a decibel, negative toward the left.
  void SetPan(int32_t p);
  // Playing (bit 0) and looping (bit 2) as the mixer has really played; 0 without a wave.
  uint32_t IsPlaying() const;
  // Play position in bytes of 16-bit stereo.
  void SetPosition(uint32_t bytes);

 private:
  platform::AudioMixer* mixer_;
  int number_;
  int32_t volume_ = kFullVolume;
  int32_t pan_ = 0;
  bool has_wave_ = false;
};

class TDDSD {
 public:
  explicit TDDSD(int channel_count = kSoundChannelCount);
  ~TDDSD();
  TDDSD(const TDDSD&) = delete;
  TDDSD& operator=(const TDDSD&) = delete;

  // Opens the audio device; false (nothing logged) when there is none, and the component then
  // stays silent.
  bool Initialize();
  // Initialised with no device: nothing plays until the caller renders the mixer itself.
  void InitializeWithoutDevice();
  bool Initialized() const { return initialized_; }
  // Stops the device's callback; the channels keep their state.
  void CloseDevice();
  // Once per frame: when the audio device has gone away it is closed (logged once), the channels
  // play on in silence at the pace of the clock so sounds end as they would have, and the default
  // device is tried again about once a second. Nothing happens while the device plays, or when
  // the component runs without a device.
  void KeepPlaying();

  int ChannelCount() const { return static_cast<int>(channels_.size()); }
  // Channel n, or null (logged) for a number outside 0..count-1.
  TDDSDChannel* GetChannel(int n);

  // The mixer the device pulls from; Render on it gives the game's sound without a device.
  platform::AudioMixer& Mixer() { return mixer_; }

 private:
  // Mixes `frames` frames of every channel into nothing (the device is closed).
  void RenderSilently(int64_t frames);

  platform::AudioMixer mixer_;
  std::mutex output_lock_;  // guards output_ and the fields below
  platform::AudioOutput output_;
  bool device_wanted_ = false;  // Initialize found a device: keep one open
  bool loss_logged_ = false;
  std::chrono::steady_clock::time_point last_render_{};
  std::chrono::steady_clock::time_point next_open_{};
  std::vector<int16_t> scratch_;  // what RenderSilently mixes into
  std::vector<TDDSDChannel> channels_;
  bool initialized_ = false;
};

}  // namespace qx
