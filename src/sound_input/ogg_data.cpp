#include "sound_input/ogg_data.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace qx {

namespace {

constexpr char kAlphaMagic[] = "ALPHAOGG";
constexpr size_t kMagicSize = 8;
constexpr int32_t kRepeatForever = -1;
constexpr int32_t kGainUnitPerStep = 2822400;  // gain divided by this gives 256 at 1.0
constexpr int32_t kFullFactor = 255;
// The stream's two volume stages both stay at full (255 of 256), so every sample is scaled by
// their product, a little below unity.
constexpr int32_t kFullVolume = 255;
constexpr int32_t kStreamVolume = kFullVolume * kFullVolume / 256;
constexpr int32_t kSampleLimit = 32766;  // clamp when a gain above 1.0 would overflow
constexpr int64_t kMinDecodeBytes = 32768;
constexpr int64_t kDecodeRounding = 1024;
constexpr long kRateFull = 44100;
constexpr long kRateHalf = 22050;
constexpr int kMaxReadRequest = 1 << 30;
// "ファイルの読み込みに失敗": the file could not be read as Ogg Vorbis.
constexpr char kOpenFailedText[] = "ファイルの読み込みに失敗";

// Ogg page header: "OggS", version, flags, granule (8), serial (4), sequence (4), checksum (4),
// segment count, then the segment table whose entries add up to the body's size.
constexpr char kPageMagic[] = "OggS";
constexpr size_t kPageHeader = 27;
constexpr size_t kPageFlagsAt = 5;
constexpr size_t kPageSegmentsAt = 26;
constexpr uint8_t kPageEndOfStream = 0x04;

platform::VorbisFileTable g_table;
bool g_bound = false;
std::mutex g_bind_lock;  // guards the two above while binding

}  // namespace

TAlphaHeader ReadAlphaHeader(std::span<const uint8_t> file) {
  TAlphaHeader read;
  if (file.size() < sizeof(TAlphaOggHeader) ||
      std::memcmp(file.data(), kAlphaMagic, kMagicSize) != 0) {
    return read;
  }
  TAlphaOggHeader header;
  std::memcpy(&header, file.data(), sizeof(header));
  for (int k = 0; k < kOggLoopPoints; ++k) {
    TOggLoopPoint p = header.Points[k];
    if (!std::isfinite(p.Start) || !std::isfinite(p.End) || p.Count < kRepeatForever) {
      p = TOggLoopPoint{0, 0, 0};  // nothing a loop can act on
    }
    read.Points[static_cast<size_t>(k)] = p;
  }
  read.Bytes = sizeof(TAlphaOggHeader);
  return read;
}

TOggCheck WholeOggPages(std::span<const uint8_t> ogg) {
  const auto unreadable = [](std::string reason) {
    return TOggCheck{TOggError::kUnreadable, std::move(reason)};
  };
  size_t at = 0;
  uint8_t flags = 0;
  while (at < ogg.size()) {
    const std::span<const uint8_t> rest = ogg.subspan(at);
    if (rest.size() < kPageHeader ||
        std::memcmp(rest.data(), kPageMagic, sizeof(kPageMagic) - 1) != 0) {
      return unreadable("no Ogg page at byte " + std::to_string(at));
    }
    const size_t segments = rest[kPageSegmentsAt];
    if (rest.size() < kPageHeader + segments) {
      return unreadable("page at byte " + std::to_string(at) + " cut in its segment table");
    }
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) {
      body += rest[kPageHeader + i];
    }
    const size_t page = kPageHeader + segments + body;
    if (rest.size() < page) {
      return unreadable("page at byte " + std::to_string(at) + " cut short");
    }
    flags = rest[kPageFlagsAt];
    at += page;
  }
  if (ogg.empty() || (flags & kPageEndOfStream) == 0) {
    return unreadable("no page ends the stream");
  }
  return {};
}

bool BindVorbis(std::string* error) {
  std::lock_guard<std::mutex> hold(g_bind_lock);
  if (g_bound) {
    return true;
  }
  std::string missing;
  g_bound = platform::BindVorbisFile(g_table, &missing);
  if (!g_bound && error != nullptr) {
    // "関数(%s)の所得に失敗しました": an entry point of the decoder is missing.
    *error = "関数(" + missing + ")の所得に失敗しました";
  }
  return g_bound;
}

const platform::VorbisFileTable* VorbisTable() {
  std::lock_guard<std::mutex> hold(g_bind_lock);
  return g_bound ? &g_table : nullptr;
}

// --- decoder ---

TOggData::TOggData() = default;

TOggData::~TOggData() {
  Close();
}

TOggCheck TOggData::Open(std::span<const uint8_t> file) {
  Close();
  api_ = VorbisTable();
  if (api_ == nullptr) {
    return {TOggError::kUnreadable, "the decoder is not bound"};
  }
  const TAlphaHeader header = ReadAlphaHeader(file);
  if (header.Present()) {
    loops_ = header.Points;
  }
  const std::span<const uint8_t> ogg = file.subspan(header.Bytes);
  platform::VorbisStream* stream = nullptr;
  if (api_->open_callbacks(&stream, ogg.data(), ogg.size()) < 0 || stream == nullptr) {
    return {TOggError::kUnreadable, "not an Ogg Vorbis stream"};
  }
  std::lock_guard<std::mutex> hold(lock_);
  stream_ = stream;
  const platform::VorbisStreamInfo info = api_->info(stream_);
  channels_ = info.channels;
  rate_ = info.rate;
  total_time_ = static_cast<float>(api_->time_total(stream_));
  pcm_frames_ = api_->pcm_total(stream_);
  ClampLoopPoints();
  return {};
}

void TOggData::ClampLoopPoints() {
  // A loop point outside the sound acts at its end or never: ends beyond the sound are pulled
  // back to the sound's end, starts into 0..end.
  const float total = std::max(total_time_, 0.0f);
  for (TOggLoopPoint& p : loops_) {
    p.End = std::clamp(p.End, 0.0f, total);
    p.Start = std::clamp(p.Start, 0.0f, p.End);
  }
}

void TOggData::Close() {
  std::lock_guard<std::mutex> hold(lock_);
  if (stream_ != nullptr) {
    api_->clear(stream_);
    stream_ = nullptr;
  }
  channels_ = 0;
  rate_ = 0;
  total_time_ = 0;
  pcm_frames_ = 0;
  playing_ = false;
  looping_ = false;
  damaged_ = false;
}

void TOggData::Play(bool looping) {
  playing_ = true;
  looping_ = looping;
}

void TOggData::Stop() {
  playing_ = false;
  looping_ = false;
  if (stream_ != nullptr) {
    api_->time_seek(stream_, 0.0);
  }
  uses_.fill(0);
}

void TOggData::SetGain(double g) {
  gain_ = static_cast<int32_t>(std::lround(std::clamp(g, 0.0, 2.0) * kUnityGain));
}

int64_t TOggData::OutputBytes() const {
  if (pcm_frames_ < 0) {
    return -1;
  }
  const bool half = rate_ == kRateHalf && (channels_ == 1 || channels_ == 2);
  // A half-rate stream comes out twice as long; any other stream keeps its own length.
  return pcm_frames_ * platform::kMixBytesPerFrame * (half ? 2 : 1);
}

long TOggData::ReadRaw(uint8_t* out, int64_t count) {
  const bool full = rate_ == kRateFull;
  if ((!full && rate_ != kRateHalf) || (channels_ != 1 && channels_ != 2)) {
    return -1;  // a rate or channel count the game does not play
  }
  if (full && channels_ == 2) {
    const auto n = static_cast<int>(std::min<int64_t>(count, kMaxReadRequest) & ~int64_t{3});
    const long got = n > 0 ? api_->read(stream_, reinterpret_cast<char*>(out), n) : 0;
    damaged_ = damaged_ || got < 0;
    return got;
  }
  // Through the conversion area: each source frame becomes one output frame (44,100 Hz) or
  // two (22,050 Hz), a mono sample going to both sides.
  const int repeat = full ? 1 : 2;
  const int source_frame = 2 * channels_;
  const int growth = repeat * platform::kMixBytesPerFrame / source_frame;
  const int64_t room = std::min<int64_t>(count / growth, static_cast<int64_t>(conversion_.size()));
  const int n = static_cast<int>(room - room % source_frame);
  if (n == 0) {
    // Less than one source frame of room is left: that much silence.
    std::memset(out, 0, static_cast<size_t>(count));
    return static_cast<long>(count);
  }
  const long got = api_->read(stream_, reinterpret_cast<char*>(conversion_.data()), n);
  if (got <= 0) {
    damaged_ = damaged_ || got < 0;
    return got;
  }
  for (long f = 0; f < got / source_frame; ++f) {
    const uint8_t* src = &conversion_[static_cast<size_t>(f * source_frame)];
    uint8_t frame[platform::kMixBytesPerFrame];
    std::memcpy(frame, src, 2);
    std::memcpy(frame + 2, src + (channels_ == 2 ? 2 : 0), 2);
    for (int r = 0; r < repeat; ++r) {
      std::memcpy(out + (f * repeat + r) * platform::kMixBytesPerFrame, frame, sizeof(frame));
    }
  }
  return got * growth;
}

int64_t TOggData::ReadPcm(uint8_t* out, int64_t count) {
  int64_t done = 0;
  bool progressed_since_rewind = true;
  while (done < count) {
    const long r = ReadRaw(out + done, count - done);
    if (r < 0) {
      // A broken stream or an unplayable format: silence from here on.
      Stop();
      std::memset(out + done, 0, static_cast<size_t>(count - done));
      return done;
    }
    if (r == 0) {
      if (looping_ && progressed_since_rewind) {
        api_->time_seek(stream_, 0.0);
        progressed_since_rewind = false;
        continue;
      }
      playing_ = false;
      looping_ = false;
      api_->time_seek(stream_, 0.0);
      std::memset(out + done, 0, static_cast<size_t>(count - done));
      return done;
    }
    done += r;
    progressed_since_rewind = true;
  }
  return done;
}

void TOggData::ApplyGain(std::span<uint8_t> out) const {
  const int32_t k = (gain_ / kGainUnitPerStep) * kStreamVolume / 256;
  for (size_t i = 0; i + 1 < out.size(); i += 2) {
    int32_t s = static_cast<int16_t>(out[i] | out[i + 1] << 8);
    s = s * k / 256;
    if (k > kFullFactor) {
      s = std::clamp(s, -kSampleLimit, kSampleLimit);
    }
    out[i] = static_cast<uint8_t>(s & 0xFF);
    out[i + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
  }
}

int64_t TOggData::Read(std::span<uint8_t> out) {
  const auto count = static_cast<int64_t>(out.size() & ~size_t{3});
  if (stream_ == nullptr || !playing_) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    return 0;
  }
  std::lock_guard<std::mutex> hold(lock_);
  float t = static_cast<float>(api_->time_tell(stream_));
  int64_t written = 0;
  int64_t result = 0;
  // Loop points act in table order, each at most once per read, always within what is left of
  // the read, so several points inside one read never write past its end.
  for (int k = 0; k < kOggLoopPoints && playing_; ++k) {
    const TOggLoopPoint& p = loops_[static_cast<size_t>(k)];
    int32_t& uses = uses_[static_cast<size_t>(k)];
    if (p.Count == 0) {
      continue;
    }
    if (p.End < t) {
      uses = 0;
      continue;
    }
    const int64_t remaining = count - written;
    const float window = static_cast<float>(remaining) / kOutputBytesPerSecond;
    if (!(p.End <= t + window) || (p.Count != kRepeatForever && uses >= p.Count)) {
      continue;
    }
    if (p.Count != kRepeatForever) {
      ++uses;
    }
    int64_t n = static_cast<int64_t>((p.End - t) * kOutputBytesPerSecond);
    n = std::clamp<int64_t>(n - n % 4, 0, remaining);
    result += ReadPcm(out.data() + written, n);
    written += n;
    api_->time_seek(stream_, p.Start);
    t = static_cast<float>(api_->time_tell(stream_));
  }
  if (written < count) {
    result += playing_ ? ReadPcm(out.data() + written, count - written) : 0;
    if (!playing_) {
      std::fill(out.begin() + written, out.begin() + count, uint8_t{0});
    }
  }
  std::fill(out.begin() + count, out.end(), uint8_t{0});
  ApplyGain(out.first(static_cast<size_t>(count)));
  return result;
}

TOggDecodeResult DecodeOggStream(std::span<const uint8_t> file, uint32_t max_seconds,
                                 TSoundBudget* budget) {
  const size_t header = ReadAlphaHeader(file).Bytes;
  TOggData decoder;
  const auto refuse = [](TOggError error, std::string reason) {
    TOggDecodeResult refused;
    refused.error = error;
    refused.reason = std::move(reason);
    return refused;
  };
  if (!WholeOggPages(file.subspan(header)).ok() || !decoder.Open(file).ok()) {
    return refuse(TOggError::kUnreadable, kOpenFailedText);
  }
  decoder.SetGain(1.0);
  decoder.Play(false);
  const int64_t bytes = decoder.OutputBytes();
  // The length comes from the file's last page: check it before a byte is allocated.
  if (bytes < 0) {
    return refuse(TOggError::kLengthUnknown, "length of the stream unknown");
  }
  if (bytes > int64_t{max_seconds} * kOutputBytesPerSecond) {
    return refuse(TOggError::kTooLong, "longer than " + std::to_string(max_seconds) + " s");
  }
  int64_t size = std::max(bytes, kMinDecodeBytes);
  size = (size + kDecodeRounding - 1) / kDecodeRounding * kDecodeRounding;
  if (budget != nullptr && !budget->Take(size)) {
    return refuse(TOggError::kOverBudget, kOverBudgetText);
  }
  auto pcm = std::make_shared<platform::PcmData>();
  pcm->samples.resize(static_cast<size_t>(size) / sizeof(int16_t));
  auto* raw = reinterpret_cast<uint8_t*>(pcm->samples.data());
  // The decoder writes the stream's bytes; the rounding after them stays silent.
  decoder.Read(std::span<uint8_t>(raw, static_cast<size_t>(bytes)));
  std::memset(raw + bytes, 0, static_cast<size_t>(size - bytes));
  if (decoder.Damaged()) {
    return refuse(TOggError::kUnreadable, kOpenFailedText);
  }
  TOggDecodeResult decoded;
  decoded.Pcm = std::move(pcm);
  return decoded;
}

}  // namespace qx
