/*
 * Wraps the mixer as numbered channels, turns volumes into attenuation, loads WAVE files and keeps
 * the mixer running without a device. TDDSD owns the mixer, one TDDSDChannel per mixer channel,
 * and the output device; a channel holds a wave only after SetWaveData, and until then its play,
 * stop, volume and pan calls do nothing. KeepPlaying, reached from the sound service's Update,
 * reopens a lost device and meanwhile mixes the elapsed time into scratch. Messages go to
 * dsdebug.txt beside the program, converted to CP932.
 */
#include "sound_input/sound_channels.h"

#include <algorithm>
#include <cmath>

#include "platform/file_io.h"
#include "platform/numbered_log.h"
#include "platform/text_codec.h"
#include "sound_input/wave_file.h"

namespace qx {

namespace {

constexpr size_t kMaxWaveFileBytes = size_t{256} << 20;
// Without a device: how often the default device is tried again, the longest stretch played on
// in silence at once (a stalled frame does not play every sound out), and the chunk it is mixed in.
constexpr std::chrono::seconds kReopenInterval{1};
constexpr std::chrono::steady_clock::duration kLongestSilentStep = std::chrono::milliseconds(250);
constexpr int64_t kMicrosPerSecond = 1000000;
constexpr size_t kSilentChunkFrames = 1024;
// WaveFormatFlag combines these by multiplication, not by OR.
constexpr uint32_t kFlag11k = 0x001;
constexpr uint32_t kFlag22k = 0x010;
constexpr uint32_t kFlag44k = 0x100;
constexpr uint32_t kFlag16Bit = 4;
constexpr uint32_t kFlagStereo = 2;

// What a WAVE read that failed writes after the file name.
const char* WaveErrorText(TWaveError e) {
  switch (e) {
    case TWaveError::kNotWave:
      return "は、WAVEファイルではありません";
    case TWaveError::kNoFmt:
      return "には、fmtチャンクが有りません";
    case TWaveError::kBadFmt:
      return "のfmtチャンクが不正です";
    case TWaveError::kNoData:
      return "には、dataチャンクが有りません";
    case TWaveError::kTooLong:
      return "は、長すぎます";
    case TWaveError::kNone:
      break;
  }
  return "";
}

}  // namespace

// A volume of 0 or less, including a muted negative one, is silence and kFullVolume or more is 0;
// below that it is round(2000 × log10(v / 100)), so 50 gives -602 and 10 gives -2000.
int32_t VolumeToAttenuation(int32_t v) {
  if (v <= 0) {
    return platform::kSilentAttenuation;
  }
  if (v >= kFullVolume) {
    return 0;
  }
  return static_cast<int32_t>(std::lround(2000.0 * std::log10(v / 100.0)));
}

// The rate picks the base flag, 16 bits multiplies it by 4 and stereo by 2: 44,100 Hz 16-bit
// stereo is 0x100 × 4 × 2 = 0x800 and 22,050 Hz 16-bit mono 0x40. Any other rate, or a depth other
// than 8 or 16, gives 0.
uint32_t WaveFormatFlag(int32_t rate, int32_t bits, bool stereo) {
  uint32_t flag = 0;
  if (rate == 11025) {
    flag = kFlag11k;
  } else if (rate == 22050) {
    flag = kFlag22k;
  } else if (rate == 44100) {
    flag = kFlag44k;
  }
  if (bits == 16) {
    flag *= kFlag16Bit;
  } else if (bits != 8) {
    flag = 0;
  }
  return stereo ? flag * kFlagStereo : flag;
}

void DSDebugMessage(std::string_view text) {
  platform::BesideExeLog("dsdebug.txt").Write(platform::Utf8ToCp932(text));
}

// --- waves ---

platform::PcmRef LoadWAV(const std::filesystem::path& file, TSoundBudget& budget) {
  const platform::FileBytes read =
      platform::ReadFile(file, kMaxWaveFileBytes, platform::SizeRule::kRefuse);
  // Any read failure, not only a missing file, is logged with the not-found text.
  if (!read.ok()) {
    DSDebugMessage(file.string() + "が、見つかりません");
    return nullptr;
  }
  const TWaveParse wave = ParseWave(read.bytes);
  if (!wave.ok()) {
    DSDebugMessage(file.string() + WaveErrorText(wave.error));
    return nullptr;
  }
  platform::PcmRef pcm = WaveToPcm(wave, &budget);
  if (pcm == nullptr) {
    DSDebugMessage(file.string() + kOverBudgetText);
  }
  return pcm;
}

// Without an initialised component the PCM is dropped and the wave keeps none.
TDDSDWaveData::TDDSDWaveData(const TDDSD& owner, platform::PcmRef pcm) {
  if (owner.Initialized()) {
    pcm_ = std::move(pcm);
  }
}

// --- channels ---

void TDDSDChannel::SetWaveData(const TDDSDWaveData* wave) {
  const bool has = wave != nullptr && !wave->Empty();
  mixer_->SetBuffer(number_, has ? wave->Pcm() : nullptr);
  has_wave_ = has;
  if (has) {
    // A fresh channel copy takes the channel's own volume and pan.
    mixer_->SetAttenuation(number_, VolumeToAttenuation(volume_));
    mixer_->SetPan(number_, pan_);
  }
}

void TDDSDChannel::Play(bool from_start) {
  if (has_wave_) {
    mixer_->Play(number_, false, from_start);
  }
}

void TDDSDChannel::PlayLoop(bool from_start) {
  if (has_wave_) {
    mixer_->Play(number_, true, from_start);
  }
}

void TDDSDChannel::Stop() {
  if (has_wave_) {
    mixer_->Stop(number_);
  }
}

void TDDSDChannel::SetVolume(int32_t v) {
  if (!has_wave_) {
    return;
  }
  // Only the top is capped: a negative volume, as Mute sets, passes through to silent attenuation
  // and keeps its size.
  volume_ = std::min(v, kFullVolume);
  mixer_->SetAttenuation(number_, VolumeToAttenuation(volume_));
}

void TDDSDChannel::SetPan(int32_t p) {
  if (!has_wave_) {
    return;
  }
  pan_ = p;
  mixer_->SetPan(number_, p);
}

uint32_t TDDSDChannel::IsPlaying() const {
  return has_wave_ ? mixer_->Status(number_) : 0;
}

void TDDSDChannel::SetPosition(uint32_t bytes) {
  if (has_wave_) {
    mixer_->SetPosition(number_, bytes / platform::kMixBytesPerFrame);
  }
}

// --- component ---

TDDSD::TDDSD(int channel_count) : mixer_(channel_count) {
  channels_.reserve(static_cast<size_t>(mixer_.ChannelCount()));
  for (int n = 0; n < mixer_.ChannelCount(); ++n) {
    channels_.emplace_back(mixer_, n);
  }
}

TDDSD::~TDDSD() {
  CloseDevice();
}

bool TDDSD::Initialize() {
  std::lock_guard<std::mutex> hold(output_lock_);
  initialized_ = output_.Open(mixer_);
  // A device that fails to open leaves the component uninitialised and not wanted, so KeepPlaying
  // never retries it.
  device_wanted_ = initialized_;
  return initialized_;
}

void TDDSD::InitializeWithoutDevice() {
  std::lock_guard<std::mutex> hold(output_lock_);
  output_.Close();
  device_wanted_ = false;
  // Initialised with no device wanted: wave data is kept, and KeepPlaying returns at once without
  // ever opening one.
  initialized_ = true;
}

void TDDSD::CloseDevice() {
  std::lock_guard<std::mutex> hold(output_lock_);
  output_.Close();
  device_wanted_ = false;
}

void TDDSD::KeepPlaying() {
  std::lock_guard<std::mutex> hold(output_lock_);
  const auto now = std::chrono::steady_clock::now();
  // Nothing to do when no device is wanted or the open one still works; last_render_ moves on so
  // that a later loss does not render the time before it.
  if (!device_wanted_ || (output_.IsOpen() && !output_.Lost())) {
    last_render_ = now;
    return;
  }
  // An open device here is a lost one: it is closed, the loss logged only the first time, and the
  // first reopen tried a second later.
  if (output_.IsOpen()) {
    output_.Close();  // waits for a callback that may still be running
    if (!loss_logged_) {
      loss_logged_ = true;
      DSDebugMessage("the sound device was lost; the game plays on silently until one opens");
    }
    next_open_ = now + kReopenInterval;
  }
  // The mixer advances by the time since the last call, at most 250 ms, which is 250,000 µs ×
  // kMixRate / 1,000,000 frames.
  const auto elapsed = std::min(now - last_render_, kLongestSilentStep);
  RenderSilently(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() *
                 platform::kMixRate / kMicrosPerSecond);
  last_render_ = now;
  // Each failed reopen waits another second; while the device stays closed this path runs on every
  // call.
  if (now >= next_open_) {
    next_open_ = now + kReopenInterval;
    output_.Open(mixer_);
  }
}

void TDDSD::RenderSilently(int64_t frames) {
  scratch_.resize(kSilentChunkFrames * platform::kMixChannels);
  // Mixed in chunks of at most 1,024 frames and discarded: 2,500 frames run as 1,024, 1,024 and
  // 452, and 0 frames mix nothing.
  for (int64_t done = 0; done < frames; done += kSilentChunkFrames) {
    const auto n = static_cast<size_t>(std::min<int64_t>(frames - done, kSilentChunkFrames));
    mixer_.Render(std::span<int16_t>(scratch_.data(), n * platform::kMixChannels));
  }
}

TDDSDChannel* TDDSD::GetChannel(int n) {
  if (n < 0 || n >= ChannelCount()) {
    // Logged, never fatal: the caller gets no channel and plays nothing.
    DSDebugMessage("チャンネル番号" + std::to_string(n) + "は無効です、0～" +
                   std::to_string(ChannelCount() - 1) + "の範囲で指定してください");
    return nullptr;
  }
  return &channels_[static_cast<size_t>(n)];
}

}  // namespace qx
