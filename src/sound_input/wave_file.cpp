/*
 * Reads a WAVE file from bytes in memory and turns its samples into the mixer's 16-bit stereo
 * format, and writes a mixed buffer back out as a WAVE file. ParseWave goes through the RIFF
 * header, then FindChunk locates "fmt " and "data", each step refusing with its own error and
 * reason. WaveToPcm takes a successful parse, takes its share of the budget before allocating, and
 * resamples frame by frame. MixToWaveFile does the reverse, writing a fixed 44-byte header before
 * the samples.
 */
#include "sound_input/wave_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace qx {

namespace {

constexpr size_t kChunkHeader = 8;  // four-character code, then a 32-bit size
constexpr size_t kRiffHeader = 12;  // "RIFF", size, "WAVE"
constexpr size_t kFmtMinimum = 16;  // the record without ExtraSize

// Little-endian 32-bit read; the caller must have checked that four bytes exist at `at`.
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

bool IsCode(std::span<const uint8_t> b, size_t at, std::string_view code) {
  return std::memcmp(b.data() + at, code.data(), 4) == 0;
}

// The body of the first chunk `code` inside [begin, end): its bytes present (cut at end) and
// whether it claimed more. Chunks are padded to even sizes.
struct TChunk {
  bool Found = false;
  std::span<const uint8_t> Body;
  bool Truncated = false;
};

// Walks chunk headers from begin, skipping each body plus its pad byte. Example: a chunk at 12
// claiming 100 bytes with end 60 gives a body at 20 of 40 bytes, marked truncated.
TChunk FindChunk(std::span<const uint8_t> b, size_t begin, size_t end, std::string_view code) {
  size_t at = begin;
  // Testing end first keeps end - kChunkHeader from wrapping below zero, and every header read
  // then lies inside end.
  while (end >= kChunkHeader && at <= end - kChunkHeader) {
    const uint64_t size = U32(b, at + 4);
    const size_t body = at + kChunkHeader;
    // A claimed size is cut to the bytes before end, so the returned span never reaches past the
    // form.
    const size_t present = static_cast<size_t>(std::min<uint64_t>(size, end - body));
    if (IsCode(b, at, code)) {
      return {true, b.subspan(body, present), present < size};
    }
    // Odd sizes are padded: a 3-byte body moves on by 4. A next chunk that would start past end
    // stops the search.
    const uint64_t next = body + size + (size & 1);
    if (next > end) {
      break;
    }
    at = static_cast<size_t>(next);
  }
  return {};
}

// Holding the format to 8 or 16 bits and one or two channels, with BlockAlign matching, makes
// BlockAlign 1, 2 or 4, so later divisions by BlockAlign and SamplesPerSec never divide by zero.
bool PlayableFormat(const TWaveFormat& f) {
  const bool bits = f.BitsPerSample == 8 || f.BitsPerSample == 16;
  const bool channels = f.Channels == 1 || f.Channels == 2;
  return f.FormatTag == kWaveFormatPcm && bits && channels && f.SamplesPerSec > 0 &&
         f.BlockAlign == f.Channels * f.BitsPerSample / 8;
}

// Empties Data, so a refused parse never hands out sample bytes.
void Refuse(TWaveParse& wave, TWaveError error, std::string reason) {
  wave.error = error;
  wave.reason = std::move(reason);
  wave.Data = {};
}

}  // namespace

TWaveParse ParseWave(std::span<const uint8_t> file) {
  TWaveParse out;
  // Twelve bytes are needed before codes at 0 and 8 can be compared.
  if (file.size() < kRiffHeader || !IsCode(file, 0, "RIFF") || !IsCode(file, 8, "WAVE")) {
    Refuse(out, TWaveError::kNotWave, "no RIFF WAVE form");
    return out;
  }
  // The form ends at its declared size plus the 8-byte RIFF header, or at the file's end if that
  // comes sooner: a 1000-byte file declaring 5000 gives end 1000.
  const size_t end =
      static_cast<size_t>(std::min<uint64_t>(file.size(), uint64_t{U32(file, 4)} + kChunkHeader));
  const TChunk fmt = FindChunk(file, kRiffHeader, end, "fmt ");
  if (!fmt.Found) {
    Refuse(out, TWaveError::kNoFmt, "no fmt chunk");
    return out;
  }
  if (fmt.Body.size() < kFmtMinimum) {
    Refuse(out, TWaveError::kBadFmt, "fmt chunk too short");
    return out;
  }
  // At most the record's 18 bytes; a 16-byte chunk leaves ExtraSize at 0.
  std::memcpy(&out.Format, fmt.Body.data(), std::min(fmt.Body.size(), sizeof(TWaveFormat)));
  if (!PlayableFormat(out.Format)) {
    Refuse(out, TWaveError::kBadFmt, "not 8- or 16-bit PCM in one or two channels");
    return out;
  }
  const TChunk data = FindChunk(file, kRiffHeader, end, "data");
  if (!data.Found) {
    Refuse(out, TWaveError::kNoData, "no data chunk");
    return out;
  }
  // Drops a partial last frame: 1001 bytes with BlockAlign 4 keep 1000.
  const size_t whole = data.Body.size() - data.Body.size() % out.Format.BlockAlign;
  out.Data = data.Body.first(whole);
  out.Truncated = data.Truncated;
  const uint64_t frames = whole / out.Format.BlockAlign;
  // Length is measured in output frames, so a low-rate file is judged by the size it will have
  // after resampling.
  if (frames * platform::kMixRate / out.Format.SamplesPerSec >
      uint64_t{kMaxSoundSeconds} * platform::kMixRate) {
    Refuse(out, TWaveError::kTooLong, "longer than " + std::to_string(kMaxSoundSeconds) + " s");
  }
  return out;
}

bool TSoundBudget::Take(int64_t bytes) {
  int64_t left = left_.load();
  do {
    // compare_exchange_weak reloads left when it fails, so the fit is checked again against the
    // current amount before any retry; negative requests are always refused.
    if (bytes < 0 || bytes > left) {
      return false;
    }
  } while (!left_.compare_exchange_weak(left, left - bytes));
  return true;
}

platform::PcmRef WaveToPcm(const TWaveParse& wave, TSoundBudget* budget) {
  if (!wave.ok()) {
    return nullptr;
  }
  const TWaveFormat& f = wave.Format;
  const uint64_t in_frames = wave.Data.size() / f.BlockAlign;
  // 1000 frames at 11,025 Hz become 4000 frames at 44,100 Hz; the budget is charged for these
  // output bytes before the vector is sized.
  const uint64_t out_frames = in_frames * platform::kMixRate / f.SamplesPerSec;
  if (budget != nullptr &&
      !budget->Take(static_cast<int64_t>(out_frames) * platform::kMixBytesPerFrame)) {
    return nullptr;
  }
  auto pcm = std::make_shared<platform::PcmData>();
  pcm->samples.resize(static_cast<size_t>(out_frames) * platform::kMixChannels);
  const auto sample = [&](uint64_t frame, int channel) -> int16_t {
    const size_t at = static_cast<size_t>(frame) * f.BlockAlign +
                      static_cast<size_t>(channel) * (f.BitsPerSample / 8);
    if (f.BitsPerSample == 8) {
      return static_cast<int16_t>((wave.Data[at] - 128) * 256);  // 8-bit samples are unsigned
    }
    return static_cast<int16_t>(wave.Data[at] | wave.Data[at + 1] << 8);
  };
  for (uint64_t i = 0; i < out_frames; ++i) {
    // The source index is rounded down: output frame 5 at 11,025 Hz reads source frame 1. The cap
    // at in_frames - 1 keeps the last frames inside the data; with no input frames the loop never
    // runs.
    const uint64_t src = std::min(i * f.SamplesPerSec / platform::kMixRate, in_frames - 1);
    const int16_t left = sample(src, 0);
    const int16_t right = f.Channels == 2 ? sample(src, 1) : left;
    pcm->samples[static_cast<size_t>(i) * 2] = left;
    pcm->samples[static_cast<size_t>(i) * 2 + 1] = right;
  }
  return pcm;
}

std::vector<uint8_t> MixToWaveFile(std::span<const int16_t> stereo) {
  constexpr uint32_t kFmtBytes = 16;
  constexpr uint16_t kPcm = 1;
  constexpr uint16_t kBits = 16;
  const auto data = static_cast<uint32_t>(stereo.size() * sizeof(int16_t));
  std::vector<uint8_t> out;
  out.reserve(44 + data);
  const auto text = [&](std::string_view t) { out.insert(out.end(), t.begin(), t.end()); };
  const auto little = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
  };
  text("RIFF");
  // The RIFF size counts everything after its first 8 bytes: the 36 header bytes that follow plus
  // the data.
  little(36 + data, 4);
  text("WAVEfmt ");
  little(kFmtBytes, 4);
  little(kPcm, 2);
  little(platform::kMixChannels, 2);
  little(platform::kMixRate, 4);
  little(platform::kMixRate * platform::kMixBytesPerFrame, 4);
  little(platform::kMixBytesPerFrame, 2);
  little(kBits, 2);
  text("data");
  little(data, 4);
  for (const int16_t s : stereo) {
    // The cast keeps the two's-complement bit pattern, so negative samples come out as their low
    // and high bytes.
    little(static_cast<uint16_t>(s), 2);
  }
  return out;
}

}  // namespace qx
