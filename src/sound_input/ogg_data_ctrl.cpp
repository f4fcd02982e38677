/*
 * Loads every sound bank at start-up and then plays, stops and sets the volume of sounds by bank
 * and number. Load finds the files of each bank, DecodeSoundFiles decodes them on several threads
 * within one shared budget, and then, under the lock, each result becomes a TDDSDWaveData owned by
 * waves_ and attached to its channel. highest_ records how far each bank was loaded and bounds
 * every later walk. Every public call but StopAll takes lock_; the private helpers do not lock and
 * are called only with it held.
 */
#include "sound_input/ogg_data_ctrl.h"

#include "platform/parallel_jobs.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <thread>

#include "data/game_data_archive.h"
#include "data/game_text.h"
#include "data/int_math.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "sound_input/ogg_data.h"

namespace qx {

// The channel ranges are se 256-383, yse 384-511, zse 512-639, sse 640-703 and bgm 704-767. Bank
// and Index need the entries in enum order, and Load's rule needs se before yse before zse.
const std::array<TSoundBank, kSoundBankCount> kSoundBanks = {{
    {TSoundBankId::kSe, "data\\wav\\se\\se\\se", 128, 256},
    {TSoundBankId::kYse, "data\\wav\\se\\yse\\yse", 128, 384},
    {TSoundBankId::kZse, "data\\wav\\se\\zse\\zse", 128, 512},
    {TSoundBankId::kSse, "data\\wav\\sse\\sse", 64, 640},
    {TSoundBankId::kBgm, "data\\wav\\bgm\\bgm", 64, 704},
}};

namespace {

constexpr size_t kMaxOggFileBytes = size_t{64} << 20;
constexpr int32_t kSidePan = 500;  // pan of a sound played toward one side
constexpr int kRequestBits = 256;

const TSoundBank& Bank(TSoundBankId id) {
  return kSoundBanks[static_cast<size_t>(id)];
}

size_t Index(TSoundBankId id) {
  return static_cast<size_t>(id);
}

// The name is the bank prefix, the number through ZeroPadStr with width 3, and the extension,
// resolved by GameFilePath below folder.
std::filesystem::path BankFile(const std::filesystem::path& folder, const TSoundBank& bank,
                               int32_t n, const char* extension) {
  return GameFilePath(folder, std::string(bank.Prefix) + ZeroPadStr(n, 3) + extension);
}

bool Exists(const std::filesystem::path& file) {
  std::error_code ec;
  return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

TSoundFileResult DecodeOne(const TSoundFileJob& job, TSoundBudget& budget) {
  TSoundFileResult out;
  // A WAVE never sets OggError: LoadWAV logs its own problems, and a null Pcm only leaves the
  // channel silent.
  if (!job.Ogg) {
    out.Pcm = LoadWAV(job.File, budget);  // a bad WAVE is logged and stays silent
    return out;
  }
  const platform::FileBytes read =
      platform::ReadFile(job.File, kMaxOggFileBytes, platform::SizeRule::kRefuse);
  // Read failures and decode failures both fill OggError and log it; Load turns any non-empty
  // OggError into kBadOgg.
  if (!read.ok()) {
    // The file name, then why; start-up stops on it.
    out.OggError = job.File.string() + ": " + read.reason;
    DSDebugMessage(out.OggError);
    return out;
  }
  TOggDecodeResult decoded = DecodeOggStream(read.bytes, kMaxSoundSeconds, &budget);
  if (!decoded.ok()) {
    out.OggError = job.File.string() + decoded.reason;
    DSDebugMessage(out.OggError);
    return out;
  }
  out.Pcm = std::move(decoded.Pcm);
  return out;
}

}  // namespace

std::vector<TSoundFileResult> DecodeSoundFiles(std::span<const TSoundFileJob> jobs, int threads,
                                               int64_t budget_bytes) {
  // Largest files first, so no thread is left with a long track at the end.
  std::vector<std::pair<uintmax_t, size_t>> order;
  order.reserve(jobs.size());
  // Pairs of size and job index, sorted descending on the pair: larger first, and among equal
  // sizes the higher index first. A file whose size cannot be read counts as 0 and goes last.
  for (size_t i = 0; i < jobs.size(); ++i) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(jobs[i].File, ec);
    order.emplace_back(ec ? 0 : size, i);
  }
  std::sort(order.begin(), order.end(), std::greater<>());
  std::vector<TSoundFileResult> results(jobs.size());
  TSoundBudget budget(budget_bytes);
  // Each k writes only results[i] of its own job, so results need no lock and stay in job order
  // whatever order the threads finish in.
  platform::ForEachOnThreads(order.size(), threads, [&](size_t k) {
    const size_t i = order[k].second;
    results[i] = DecodeOne(jobs[i], budget);
  });
  return results;
}

TOggDataCtrl::TOggDataCtrl(TDDSD& sound) : sound_(sound) {}

// Detaches every channel from 256 up before waves_, which owns the wave data, is destroyed after
// this body.
TOggDataCtrl::~TOggDataCtrl() {
  std::lock_guard<std::mutex> hold(lock_);
  for (int ch = kSoundBanks[0].FirstChannel; ch < sound_.ChannelCount(); ++ch) {
    sound_.GetChannel(ch)->SetWaveData(nullptr);
  }
}

SoundLoadResult TOggDataCtrl::Load(int threads) {
  std::string bind_error;
  if (!BindVorbis(&bind_error)) {
    DSDebugMessage(bind_error);
    return {SoundLoadError::kNoDecoder, bind_error};
  }
  // Which files exist: each bank up to its first missing number; yse only after some se,
  // zse only after some yse.
  std::vector<TSoundFileJob> jobs;
  std::vector<std::pair<TSoundBankId, int32_t>> places;
  std::array<int32_t, kSoundBankCount> highest{-1, -1, -1, -1, -1};
  for (const TSoundBank& bank : kSoundBanks) {
    if ((bank.Id == TSoundBankId::kYse && highest[Index(TSoundBankId::kSe)] < 0) ||
        (bank.Id == TSoundBankId::kZse && highest[Index(TSoundBankId::kYse)] < 0)) {
      continue;
    }
    for (int32_t n = 0; n < bank.Size; ++n) {
      const std::filesystem::path ogg = BankFile(GameFolder, bank, n, ".ogg");
      const std::filesystem::path wav = BankFile(GameFolder, bank, n, ".wav");
      const bool has_ogg = Exists(ogg);
      // With se000 and se001 present and se002 missing, se ends at 1 and se003 is never looked
      // for, even if it exists.
      if (!has_ogg && !Exists(wav)) {
        break;
      }
      highest[Index(bank.Id)] = n;
      jobs.push_back({has_ogg ? ogg : wav, has_ogg});
      places.emplace_back(bank.Id, n);
    }
  }
  // Zero or fewer threads takes the count std::thread::hardware_concurrency reports, which may
  // itself be 0 when unknown.
  const int cores = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
  std::vector<TSoundFileResult> results = DecodeSoundFiles(jobs, cores);

  // Decoding ran without the lock; only installing the results holds it.
  std::lock_guard<std::mutex> hold(lock_);
  highest_ = highest;
  for (size_t b = 0; b < kSoundBankCount; ++b) {
    waves_[b].clear();
    waves_[b].resize(static_cast<size_t>(kSoundBanks[b].Size));
  }
  for (size_t i = 0; i < jobs.size(); ++i) {
    // The first job in job order with an OggError ends the load; the jobs before it are already
    // attached and highest_ is already set.
    if (!results[i].OggError.empty()) {
      return {SoundLoadError::kBadOgg, results[i].OggError};
    }
    const auto [bank, n] = places[i];
    // Moving the unique_ptr into waves_ afterwards does not move the wave itself, so the pointer
    // just given to the channel stays valid.
    auto wave = std::make_unique<TDDSDWaveData>(sound_, std::move(results[i].Pcm));
    Channel(bank, n)->SetWaveData(wave.get());
    waves_[Index(bank)][static_cast<size_t>(n)] = std::move(wave);
  }
  return {};
}

// Numbers outside 0..Size-1 give null; bgm 3, for example, is channel 704 + 3 = 707.
TDDSDChannel* TOggDataCtrl::Channel(TSoundBankId bank, int32_t n) const {
  const TSoundBank& b = Bank(bank);
  if (n < 0 || n >= b.Size) {
    return nullptr;
  }
  return sound_.GetChannel(b.FirstChannel + n);
}

template <typename Fn>
void TOggDataCtrl::ForEachLoaded(bool music, bool effects, Fn fn) {
  if (music) {
    // Each walk runs 0..highest_, so a bank that was never loaded (-1) is skipped.
    for (int32_t n = 0; n <= highest_[Index(TSoundBankId::kBgm)]; ++n) {
      fn(*Channel(TSoundBankId::kBgm, n));
    }
  }
  if (effects) {
    // The three layers are walked up to the highest se number.
    for (int32_t n = 0; n <= highest_[Index(TSoundBankId::kSe)]; ++n) {
      // yse and zse numbers above their own highest have no wave, so Play, Stop, SetVolume and
      // SetPan on them do nothing.
      fn(*Channel(TSoundBankId::kSe, n));
      fn(*Channel(TSoundBankId::kYse, n));
      fn(*Channel(TSoundBankId::kZse, n));
    }
    for (int32_t n = 0; n <= highest_[Index(TSoundBankId::kSse)]; ++n) {
      fn(*Channel(TSoundBankId::kSse, n));
    }
  }
}

void TOggDataCtrl::SetVolume(int32_t music, int32_t effects) {
  std::lock_guard<std::mutex> hold(lock_);
  // Both volumes are clamped to 0..kFullVolume and kept for later plays, then applied to every
  // loaded channel, replacing any muted negative volume.
  music_volume_ = ClampInt(music, 0, kFullVolume);
  effect_volume_ = ClampInt(effects, 0, kFullVolume);
  ForEachLoaded(true, false, [&](TDDSDChannel& ch) { ch.SetVolume(music_volume_); });
  ForEachLoaded(false, true, [&](TDDSDChannel& ch) { ch.SetVolume(effect_volume_); });
}

int32_t TOggDataCtrl::PanWidth() const {
  std::lock_guard<std::mutex> hold(lock_);
  return pan_width_;
}

void TOggDataCtrl::SetPanWidth(int32_t width) {
  std::lock_guard<std::mutex> hold(lock_);
  pan_width_ = width;
}

void TOggDataCtrl::SetLayers(int32_t n, int32_t pan, int32_t se, int32_t yse, int32_t zse) {
  // Callers check only the se channel; the three layer banks share Size 128, so the same n is in
  // range for yse and zse too.
  TDDSDChannel* layers[3] = {Channel(TSoundBankId::kSe, n), Channel(TSoundBankId::kYse, n),
                             Channel(TSoundBankId::kZse, n)};
  // Stereo means a pan width above 0. In mono the se layer plays at the effect volume, yse and zse
  // at 0 (silent attenuation), and nothing is panned; in stereo each layer gets its percentage of
  // the effect volume and the pan.
  const bool stereo = pan_width_ > 0;
  const int32_t volumes[3] = {stereo ? ApplyPercent(effect_volume_, se) : effect_volume_,
                              stereo ? ApplyPercent(effect_volume_, yse) : 0,
                              stereo ? ApplyPercent(effect_volume_, zse) : 0};
  for (int i = 0; i < 3; ++i) {
    layers[i]->SetVolume(volumes[i]);
    layers[i]->SetPan(stereo ? pan : 0);
  }
}

void TOggDataCtrl::PlaySE(int32_t n, int32_t pan, int32_t se, int32_t yse, int32_t zse) {
  std::lock_guard<std::mutex> hold(lock_);
  if (Channel(TSoundBankId::kSe, n) == nullptr) {
    return;
  }
  SetLayers(n, pan, se, yse, zse);
  for (const TSoundBankId bank : {TSoundBankId::kSe, TSoundBankId::kYse, TSoundBankId::kZse}) {
    Channel(bank, n)->Play(true);
  }
}

bool TOggDataCtrl::AdjustSE(int32_t n, int32_t pan, int32_t se, int32_t yse, int32_t zse) {
  std::lock_guard<std::mutex> hold(lock_);
  TDDSDChannel* first = Channel(TSoundBankId::kSe, n);
  // IsPlaying is 0 for a channel without a wave, so an unloaded se number also returns false and
  // changes nothing.
  if (first == nullptr || first->IsPlaying() == 0) {
    return false;
  }
  SetLayers(n, pan, se, yse, zse);
  return true;
}

void TOggDataCtrl::StopFrom(int32_t first) {
  for (int32_t ch = first; ch < sound_.ChannelCount(); ++ch) {
    sound_.GetChannel(ch)->Stop();
  }
}

void TOggDataCtrl::StopSE(int32_t n) {
  std::lock_guard<std::mutex> hold(lock_);
  if (n == -1) {
    StopFrom(Bank(TSoundBankId::kSe).FirstChannel);  // the music too, as the callers expect
    return;
  }
  if (Channel(TSoundBankId::kSe, n) == nullptr) {
    return;
  }
  for (const TSoundBankId bank : {TSoundBankId::kSe, TSoundBankId::kYse, TSoundBankId::kZse}) {
    Channel(bank, n)->Stop();
  }
}

void TOggDataCtrl::PlaySSE(int32_t n, bool music_volume, int32_t pan) {
  std::lock_guard<std::mutex> hold(lock_);
  TDDSDChannel* ch = Channel(TSoundBankId::kSse, n);
  if (ch == nullptr) {
    return;
  }
  ch->SetVolume(music_volume ? music_volume_ : effect_volume_);
  ch->SetPan(pan_width_ > 0 ? pan : 0);
  ch->Play(true);
}

void TOggDataCtrl::PlaySSESide(int32_t n, int32_t side) {
  std::lock_guard<std::mutex> hold(lock_);
  TDDSDChannel* ch = Channel(TSoundBankId::kSse, n);
  if (ch == nullptr) {
    return;
  }
  ch->SetVolume(effect_volume_);
  int32_t pan = 0;
  // A side of -1, or mono, keeps the centre; side 0 gives -500 and any other side +500.
  if (pan_width_ > 0 && side != -1) {
    pan = side == 0 ? -kSidePan : kSidePan;
  }
  ch->SetPan(pan);
  ch->Play(true);
}

void TOggDataCtrl::RequestSSE(int32_t n) {
  std::lock_guard<std::mutex> hold(lock_);
  if (n >= 0 && n < kRequestBits) {
    // A request only sets a bit: several in one frame play once, at the next Update.
    requests_.set(static_cast<size_t>(n));
  }
}

void TOggDataCtrl::Update() {
  std::lock_guard<std::mutex> hold(lock_);
  // Only numbers up to the highest loaded sse play; every other bit is cleared unplayed by the
  // reset.
  for (int32_t n = 0; n <= highest_[Index(TSoundBankId::kSse)]; ++n) {
    if (requests_.test(static_cast<size_t>(n))) {
      Channel(TSoundBankId::kSse, n)->Play(true);
    }
  }
  requests_.reset();
  // KeepPlaying takes the component's output lock while this lock is still held.
  sound_.KeepPlaying();
}

void TOggDataCtrl::PlayBGM(int32_t n) {
  std::lock_guard<std::mutex> hold(lock_);
  TDDSDChannel* ch = Channel(TSoundBankId::kBgm, n);
  if (ch == nullptr) {
    return;
  }
  ch->SetVolume(music_volume_);
  ch->PlayLoop(true);
}

void TOggDataCtrl::StopBGM(int32_t n) {
  std::lock_guard<std::mutex> hold(lock_);
  if (n == -1) {
    StopFrom(Bank(TSoundBankId::kBgm).FirstChannel);
    return;
  }
  if (TDDSDChannel* ch = Channel(TSoundBankId::kBgm, n)) {
    ch->Stop();
  }
}

bool TOggDataCtrl::IsBGMPlaying(int32_t n) const {
  std::lock_guard<std::mutex> hold(lock_);
  if (n == -1) {
    for (int32_t ch = Bank(TSoundBankId::kBgm).FirstChannel; ch < sound_.ChannelCount(); ++ch) {
      // Only the kStatusPlaying bit of the status counts; -1 asks whether any channel from 704 on
      // is playing.
      if ((sound_.GetChannel(ch)->IsPlaying() & platform::kStatusPlaying) != 0) {
        return true;
      }
    }
    return false;
  }
  const TDDSDChannel* ch = Channel(TSoundBankId::kBgm, n);
  return ch != nullptr && (ch->IsPlaying() & platform::kStatusPlaying) != 0;
}

void TOggDataCtrl::StopAll() {
  // Takes no lock itself, since a std::mutex cannot be locked twice by one thread; each call locks
  // in turn, and StopSE(-1) alone already covers the music.
  StopBGM(-1);
  StopSE(-1);
}

void TOggDataCtrl::HalveVolume() {
  std::lock_guard<std::mutex> hold(lock_);
  // Integer halving truncates toward zero: 51 gives 25, which doubles back to 50, and a muted -51
  // gives -25 and stays muted.
  ForEachLoaded(true, true, [](TDDSDChannel& ch) { ch.SetVolume(ch.Volume() / 2); });
}

void TOggDataCtrl::DoubleVolume() {
  std::lock_guard<std::mutex> hold(lock_);
  ForEachLoaded(true, true, [](TDDSDChannel& ch) { ch.SetVolume(ch.Volume() * 2); });
}

void TOggDataCtrl::Mute(bool mute, bool also_effects) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto apply = [mute](TDDSDChannel& ch) {
    // Muting only negates the absolute level, which maps to silent attenuation: 80 becomes -80 and
    // unmuting gives 80 again. Without also_effects the effects stay as they were.
    const int32_t level = std::abs(ch.Volume());
    ch.SetVolume(mute ? -level : level);
  };
  ForEachLoaded(true, false, apply);
  if (also_effects) {
    ForEachLoaded(false, true, apply);
  }
}

int32_t TOggDataCtrl::Highest(TSoundBankId bank) const {
  std::lock_guard<std::mutex> hold(lock_);
  return highest_[Index(bank)];
}

int32_t TOggDataCtrl::MusicVolume() const {
  std::lock_guard<std::mutex> hold(lock_);
  return music_volume_;
}

int32_t TOggDataCtrl::EffectVolume() const {
  std::lock_guard<std::mutex> hold(lock_);
  return effect_volume_;
}

}  // namespace qx
