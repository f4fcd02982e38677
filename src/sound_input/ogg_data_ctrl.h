// The game's sound service over the sound component: at start-up every music
// and effect file of the data folder is decoded (in parallel on every core)
// onto a fixed channel; afterwards the game plays sounds only by number.
//
// Effects come in three layers (se, yse, zse) played together, short menu and
// event sounds (sse) and music (bgm):
//   bank  folder             numbers   channel of n
//   se    data\wav\se\se\    000..127  256 + n
//   yse   data\wav\se\yse\   000..127  384 + n
//   zse   data\wav\se\zse\   000..127  512 + n
//   sse   data\wav\sse\      000..063  640 + n
//   bgm   data\wav\bgm\      000..063  704 + n
// A bank ends at its first missing number; ".ogg" wins over ".wav".
//
// Threads: called from the loop thread and the window thread; one lock
// serialises the calls (the mixer has its own, and its callback never waits).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/outcome.h"
#include "sound_input/sound_channels.h"
#include "sound_input/sound_service.h"

namespace qx {

enum class TSoundBankId : uint8_t { kSe, kYse, kZse, kSse, kBgm };
inline constexpr int kSoundBankCount = 5;

struct TSoundBank {
  TSoundBankId Id;
  const char* Prefix;  // game file name without number and extension
  int32_t Size;        // numbers 0..Size-1
  int32_t FirstChannel;
};

// The five banks in loading order.
extern const std::array<TSoundBank, kSoundBankCount> kSoundBanks;

// One sound file to decode at start-up.
struct TSoundFileJob {
  std::filesystem::path File;
  bool Ogg = false;
};

struct TSoundFileResult {
  platform::PcmRef Pcm;  // null: silent (a WAVE that cannot be played) or failed
  std::string OggError;  // an ".ogg" that is not Ogg Vorbis: start-up stops
};

// Decodes every file on `threads` threads (1: all on the calling thread), largest first, all of
// them together within `budgetBytes` of decoded sound. Results are in job order. WAVE problems
// are logged.
std::vector<TSoundFileResult> DecodeSoundFiles(std::span<const TSoundFileJob> jobs, int threads,
                                               int64_t budget_bytes = kMaxBankBytes);

// Why the sound banks were not loaded; the game must not start.
enum class SoundLoadError : uint8_t {
  kNone = 0,
  kNoDecoder,  // the Ogg Vorbis decoder library could not be bound
  kBadOgg,     // an ".ogg" file could not be read or is not Ogg Vorbis
};
using SoundLoadResult = platform::Outcome<SoundLoadError>;

class TOggDataCtrl final : public TSoundService {
 public:
  explicit TOggDataCtrl(TDDSD& sound);
  ~TOggDataCtrl() override;

  // Binds the decoder and loads every bank. Fails when the decoder cannot be bound or an
  // ".ogg" file is not Ogg Vorbis, with the reason in UTF-8.
  SoundLoadResult Load(int threads = 0);

  std::filesystem::path GameFolder;  // below which data/wav lies; empty: the program's folder

  // --- TSoundService; numbers outside their bank are ignored ---
  void SetVolume(int32_t music, int32_t effects) override;
  int32_t PanWidth() const override;
  void SetPanWidth(int32_t width);
  void PlaySE(int32_t n, int32_t pan, int32_t se, int32_t yse, int32_t zse) override;
  bool AdjustSE(int32_t n, int32_t pan, int32_t se, int32_t yse, int32_t zse) override;
  void StopSE(int32_t n) override;
  void PlaySSE(int32_t n, bool music_volume, int32_t pan) override;
  void PlaySSESide(int32_t n, int32_t side) override;
  void RequestSSE(int32_t n) override;
  void Update() override;
  void PlayBGM(int32_t n) override;
  void StopBGM(int32_t n) override;
  bool IsBGMPlaying(int32_t n) const override;
  void StopAll() override;
  void HalveVolume() override;
  void DoubleVolume() override;
  void Mute(bool mute, bool also_effects) override;

  // Highest number loaded in a bank; -1 when empty.
  int32_t Highest(TSoundBankId bank) const;
  int32_t MusicVolume() const;
  int32_t EffectVolume() const;

 private:
  TDDSDChannel* Channel(TSoundBankId bank, int32_t n) const;
  void SetLayers(int32_t n, int32_t pan, int32_t se, int32_t yse, int32_t zse);
  void StopFrom(int32_t first);
  // Every loaded channel of the music (and the effects when asked), in the walk order.
  template <typename Fn>
  void ForEachLoaded(bool music, bool effects, Fn fn);

  TDDSD& sound_;
  mutable std::mutex lock_;  // serialises every call
  std::array<std::vector<std::unique_ptr<TDDSDWaveData>>, kSoundBankCount> waves_;
  std::array<int32_t, kSoundBankCount> highest_{-1, -1, -1, -1, -1};
  std::bitset<256> requests_;
  int32_t music_volume_ = kFullVolume;
  int32_t effect_volume_ = kFullVolume;
  int32_t pan_width_ = 0;
};

}  // namespace qx
