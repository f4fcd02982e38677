// Ogg Vorbis sounds: each ".ogg" file of the sound banks is decoded once,
// whole, at start-up into 16-bit stereo PCM at 44,100 Hz. A file may begin
// with a 200-byte "ALPHAOGG" header of 16 loop points; a loop point whose end
// falls inside a read jumps back to its start, so a track can carry its own
// repeats. The decoder is libvorbisfile, reached through the bound table.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "platform/audio_mixer.h"
#include "platform/outcome.h"
#include "platform/vorbis_file.h"
#include "sound_input/wave_file.h"

namespace qx {

#pragma pack(push, 1)
struct TOggLoopPoint {
  float Start;    // seconds
  float End;      // seconds
  int32_t Count;  // -1 without limit, 0 inactive, else how often it acts
};
struct TAlphaOggHeader {
  char Magic[8];  // "ALPHAOGG"
  TOggLoopPoint Points[16];
};
#pragma pack(pop)
static_assert(sizeof(TOggLoopPoint) == 12);
static_assert(sizeof(TAlphaOggHeader) == 200);

inline constexpr int kOggLoopPoints = 16;
inline constexpr uint32_t kOutputBytesPerSecond = 176400;  // 44,100 Hz 16-bit stereo
using TOggLoopTable = std::array<TOggLoopPoint, kOggLoopPoints>;

// Why an Ogg file gave no sound.
enum class TOggError : uint8_t {
  kNone = 0,
  kUnreadable,     // not Ogg Vorbis, cut short or damaged
  kLengthUnknown,  // the stream does not say how long it is
  kTooLong,        // longer than the caller's limit
  kOverBudget,     // the decoded sound does not fit in the budget
};

// A check or an opening of an Ogg stream: kUnreadable and why, or passed.
using TOggCheck = platform::Outcome<TOggError>;

// A file's loop header. A file without one is plain Ogg, no failure: Bytes 0 and no points.
struct TAlphaHeader {
  size_t Bytes = 0;        // 200 when the file starts with the header, else 0
  TOggLoopTable Points{};  // points that are not finite or have no repeat are made inactive
  bool Present() const { return Bytes != 0; }
};
TAlphaHeader ReadAlphaHeader(std::span<const uint8_t> file);

// Whether the bytes are a whole Ogg stream: pages one after another from the first byte to the
// last, none cut short, the last one marked as the end of the stream. A file cut anywhere, or
// with bytes that belong to no page, is not: kUnreadable.
TOggCheck WholeOggPages(std::span<const uint8_t> ogg);

// The process-wide binding of the decoder: made once before any file is decoded.
// False, with the missing entry's message in *error, when the table is incomplete.
bool BindVorbis(std::string* error);
const platform::VorbisFileTable* VorbisTable();

// One decoder over one stream.
class TOggData {
 public:
  static constexpr int32_t kUnityGain = 722534400;  // gain 1.0 in fixed point

  TOggData();
  ~TOggData();
  TOggData(const TOggData&) = delete;
  TOggData& operator=(const TOggData&) = delete;

  // Opens the stream (the bytes after any loop header). kUnreadable when the table is not
  // bound or the bytes are not Ogg Vorbis.
  TOggCheck Open(std::span<const uint8_t> file);
  void Close();
  void Play(bool looping);
  void Stop();
  // g clamped to 0..2.
  void SetGain(double g);
  // Fills `out` with 44,100 Hz 16-bit stereo bytes (a multiple of 4 in size); returns the bytes
  // decoded (the rest is zero). Never writes beyond out.
  int64_t Read(std::span<uint8_t> out);

  long Rate() const { return rate_; }
  int64_t PcmFrames() const { return pcm_frames_; }
  // Bytes the whole stream takes at the output format; -1 when unknown or unsupported.
  int64_t OutputBytes() const;
  const TOggLoopTable& LoopPoints() const { return loops_; }
  // The decoder met damaged data in the stream (a read failed, not a format it cannot play).
  bool Damaged() const { return damaged_; }

 private:
  int64_t ReadPcm(uint8_t* out, int64_t count);
  long ReadRaw(uint8_t* out, int64_t count);
  void ClampLoopPoints();
  void ApplyGain(std::span<uint8_t> out) const;

  std::mutex lock_;  // serialises Read and Close
  const platform::VorbisFileTable* api_ = nullptr;
  platform::VorbisStream* stream_ = nullptr;
  bool playing_ = false;
  bool looping_ = false;
  bool damaged_ = false;
  std::array<int32_t, kOggLoopPoints> uses_{};
  std::array<uint8_t, 4096> conversion_{};
  int32_t gain_ = kUnityGain;
  int channels_ = 0;
  long rate_ = 0;
  float total_time_ = 0;
  int64_t pcm_frames_ = 0;
  TOggLoopTable loops_{};
};

// The decoded sound, or why not; the reason is the text the game logs after
// the file name.
struct TOggDecodeResult : platform::Outcome<TOggError> {
  platform::PcmRef Pcm;  // null on failure
};

// Decodes a whole ".ogg" file (bytes in memory) into sound data: the decoded length rounded up
// to a multiple of 1,024 bytes and at least 32,768 bytes, silence after the sound. A stream that
// is not Ogg Vorbis, is cut short or damaged, or claims to be longer than the game keeps, fails
// (the first two before anything is allocated). A rate or channel count the game does not play
// gives silence of the claimed length.
// The decoded sound's memory is taken from the budget when one is given.
TOggDecodeResult DecodeOggStream(std::span<const uint8_t> file,
                                 uint32_t max_seconds = kMaxSoundSeconds,
                                 TSoundBudget* budget = nullptr);

}  // namespace qx
