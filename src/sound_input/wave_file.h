// WAVE files: the RIFF "WAVE" form with its "fmt " and "data" chunks, read
// from bytes in memory. Every size in the file is checked against the bytes
// present: a data chunk that claims more than the file holds is cut to what is
// there, and a format the mixer cannot play is refused, never guessed at.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/outcome.h"

namespace qx {

#pragma pack(push, 1)
// The "fmt " chunk's record (the common 16-byte form ends before ExtraSize).
struct TWaveFormat {
  uint16_t FormatTag;       // 1 = PCM
  uint16_t Channels;        // 1 or 2
  uint32_t SamplesPerSec;   // sample rate
  uint32_t AvgBytesPerSec;  // BlockAlign x SamplesPerSec
  uint16_t BlockAlign;      // Channels x BitsPerSample / 8
  uint16_t BitsPerSample;   // 8 or 16
  uint16_t ExtraSize;       // bytes after the record; 0 when the chunk has none
};
#pragma pack(pop)
static_assert(sizeof(TWaveFormat) == 18);

inline constexpr uint16_t kWaveFormatPcm = 1;
// Longest sound the game keeps (at the output rate): a longer one is refused, not allocated.
inline constexpr uint32_t kMaxSoundSeconds = 600;

// Decoded sound all the banks may hold together (about 100 minutes at the output format).
inline constexpr int64_t kMaxBankBytes = int64_t{1} << 30;
// What a sound that does not fit in the budget logs after its file name.
inline constexpr char kOverBudgetText[] =
    ": the sounds together would take more memory than the game keeps";

// What is left of the memory the banks may take: each sound takes its share before its samples
// are allocated, so damaged files cannot together ask for more. Shared by the decoding threads.
class TSoundBudget {
 public:
  explicit TSoundBudget(int64_t bytes = kMaxBankBytes) : left_(bytes) {}
  // Takes `bytes`; false, taking nothing, when they do not fit in what is left.
  bool Take(int64_t bytes);

 private:
  std::atomic<int64_t> left_;
};

// Why a WAVE file cannot be played, by the step of the read that refused it.
enum class TWaveError : uint8_t {
  kNone = 0,
  kNotWave,  // no RIFF "WAVE" form
  kNoFmt,    // no "fmt " chunk
  kBadFmt,   // the "fmt " chunk is short, or its format is not 8/16-bit PCM, mono or stereo
  kNoData,   // no "data" chunk
  kTooLong,  // longer than kMaxSoundSeconds
};

struct TWaveParse : platform::Outcome<TWaveError> {
  TWaveFormat Format{};
  std::span<const uint8_t> Data;  // the sample bytes present (whole frames only)
  bool Truncated = false;         // the data chunk claimed more bytes than the file holds
};

// Reads the chunks of a WAVE file held in memory.
TWaveParse ParseWave(std::span<const uint8_t> file);

// The samples of a parsed WAVE at the mixer's format (16-bit stereo, 44,100 Hz; other rates by
// nearest sample). Null when the parse failed, or when the sound does not fit in the budget.
platform::PcmRef WaveToPcm(const TWaveParse& wave, TSoundBudget* budget = nullptr);

// A whole WAVE file of 16-bit stereo samples at the mixer's rate (what qxsim and the tests
// write so that a mix can be listened to).
std::vector<uint8_t> MixToWaveFile(std::span<const int16_t> stereo);

}  // namespace qx
