// WAVE files as the sound banks may hold them: what plays, what is refused and
// why, and what a damaged size turns into.
#include "sound_input/wave_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qx {
namespace {

// Little-endian: low byte first.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v));
  Put16(b, static_cast<uint16_t>(v >> 16));
}
void PutCode(std::vector<uint8_t>& b, const char* code) {
  b.insert(b.end(), code, code + 4);
}

// The defaults describe a valid 16-bit stereo 44,100 Hz PCM file; each case changes only the
// fields that make it wrong.
struct TWaveSpec {
  uint16_t Tag = 1;
  uint16_t Channels = 2;
  uint32_t Rate = 44100;
  uint16_t Bits = 16;
  int32_t BlockAlign = -1;  // -1: the right one
  uint32_t FmtSize = 16;
  bool HasData = true;
  std::vector<uint8_t> Data;
  int64_t DeclaredData = -1;  // -1: the real size
};

std::vector<uint8_t> MakeWave(const TWaveSpec& s) {
  std::vector<uint8_t> b;
  PutCode(b, "RIFF");
  Put32(b, 0);
  PutCode(b, "WAVE");
  // Three bytes of content plus the pad byte that evens out an odd chunk, so the reader has to
  // skip a chunk and its padding before fmt.
  PutCode(b, "LIST");  // a chunk the reader must step over
  Put32(b, 3);
  b.insert(b.end(), {1, 2, 3, 0});
  PutCode(b, "fmt ");
  Put32(b, s.FmtSize);
  const uint16_t align =
      s.BlockAlign >= 0 ? static_cast<uint16_t>(s.BlockAlign) : s.Channels * s.Bits / 8;
  Put16(b, s.Tag);
  Put16(b, s.Channels);
  Put32(b, s.Rate);
  Put32(b, s.Rate * align);
  Put16(b, align);
  Put16(b, s.Bits);
  // Sizes over 16 are filled with zero bytes, so an 18-byte chunk ends with an extra size of 0.
  for (uint32_t i = 16; i < s.FmtSize; ++i) {
    b.push_back(0);
  }
  if (s.HasData) {
    PutCode(b, "data");
    Put32(b, s.DeclaredData >= 0 ? static_cast<uint32_t>(s.DeclaredData)
                                 : static_cast<uint32_t>(s.Data.size()));
    b.insert(b.end(), s.Data.begin(), s.Data.end());
  }
  // The RIFF size counts everything after its own 8-byte header, so it is patched in once the
  // whole file is built.
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(b.data() + 4, &riff, 4);
  return b;
}

TEST(WaveFile, FormatsThatAreRefusedSayWhichStepRefusedThem) {
  struct Case {
    std::string name;
    TWaveSpec spec;
    TWaveError error;
  };
  const std::vector<uint8_t> four = {0, 0, 0, 0};
  std::vector<Case> cases = {
      {"not PCM", {.Tag = 3, .Data = four}, TWaveError::kBadFmt},
      {"24-bit", {.Bits = 24, .Data = std::vector<uint8_t>(6)}, TWaveError::kBadFmt},
      {"no channels", {.Channels = 0, .BlockAlign = 0, .Data = four}, TWaveError::kBadFmt},
      {"six channels", {.Channels = 6, .Data = std::vector<uint8_t>(12)}, TWaveError::kBadFmt},
      {"rate 0", {.Rate = 0, .Data = four}, TWaveError::kBadFmt},
      {"wrong block align", {.BlockAlign = 3, .Data = four}, TWaveError::kBadFmt},
      {"short fmt", {.FmtSize = 14, .Data = four}, TWaveError::kBadFmt},
      {"no data chunk", {.HasData = false}, TWaveError::kNoData},
      {"longer than the game keeps",
       {.Rate = 1, .Data = std::vector<uint8_t>(4000)},
       TWaveError::kTooLong},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseWave(MakeWave(c.spec)).error, c.error) << c.name;
    // A refused file also yields no PCM at all.
    EXPECT_EQ(WaveToPcm(ParseWave(MakeWave(c.spec))), nullptr) << c.name;
  }
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};
  EXPECT_EQ(ParseWave(text).error, TWaveError::kNotWave);
  std::vector<uint8_t> no_fmt = MakeWave({.Data = four});
  // Offset 24 is the fmt chunk's id: 12 bytes of RIFF header plus the LIST chunk's 8-byte header
  // and 4 bytes of padded content.
  std::memcpy(no_fmt.data() + 24, "fmx ", 4);
  EXPECT_EQ(ParseWave(no_fmt).error, TWaveError::kNoFmt);
}

TEST(WaveFile, SixteenBitStereoAt44100PlaysAsItIs) {
  TWaveSpec spec;
  // The extremes 32767 and -32768 have to pass through unchanged.
  for (int16_t v : {100, -100, 2000, -2000, 32767, -32768}) {
    Put16(spec.Data, static_cast<uint16_t>(v));
  }
  const std::vector<uint8_t> file = MakeWave(spec);
  const TWaveParse wave = ParseWave(file);
  ASSERT_TRUE(wave.ok()) << wave.reason;
  EXPECT_EQ(static_cast<int>(wave.Format.ExtraSize),
            0);  // a 16-byte fmt chunk leaves it unset, read as 0
  const platform::PcmRef pcm = WaveToPcm(wave);
  ASSERT_NE(pcm, nullptr);
  EXPECT_EQ(pcm->samples, (platform::PcmSamples{100, -100, 2000, -2000, 32767, -32768}));
}

TEST(WaveFile, EightBitMonoAtHalfRateIsWidenedToTheMixersFormat) {
  // 8-bit samples are unsigned around 128: 128 becomes 0, 255 becomes (255 - 128) * 256 = 32512,
  // and 0 becomes -32768.
  TWaveSpec spec{.Channels = 1, .Rate = 22050, .Bits = 8, .Data = {128, 255, 0}};
  const platform::PcmRef pcm = WaveToPcm(ParseWave(MakeWave(spec)));
  ASSERT_NE(pcm, nullptr);
  // Each source frame twice (rate), each sample on both sides (mono), unsigned to signed.
  EXPECT_EQ(pcm->samples, (platform::PcmSamples{0, 0, 0, 0, 32512, 32512, 32512, 32512, -32768,
                                                -32768, -32768, -32768}));
}

TEST(WaveFile, ADataChunkClaimingMoreThanTheFileHoldsIsCutToTheBytesPresent) {
  // The 10 bytes present are two and a half 4-byte frames, so only the first two frames, (1, 2)
  // and (3, 4), are kept.
  TWaveSpec spec{.Data = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0}, .DeclaredData = 0x7FFFFFF0};
  const std::vector<uint8_t> file = MakeWave(spec);
  const TWaveParse wave = ParseWave(file);
  ASSERT_TRUE(wave.ok()) << wave.reason;
  EXPECT_TRUE(wave.Truncated);
  EXPECT_EQ(wave.Data.size(), 8u);  // whole frames only
  EXPECT_EQ(WaveToPcm(wave)->samples, (platform::PcmSamples{1, 2, 3, 4}));
}

TEST(WaveFile, AnEighteenByteFmtChunkIsReadWhole) {
  // The two bytes after the 16 standard ones have to be consumed, or the data chunk would be
  // looked for at the wrong offset.
  TWaveSpec spec{.FmtSize = 18, .Data = {1, 0, 2, 0}};
  const std::vector<uint8_t> file = MakeWave(spec);
  const TWaveParse wave = ParseWave(file);
  ASSERT_TRUE(wave.ok()) << wave.reason;
  EXPECT_EQ(wave.Data.size(), 4u);
}

}  // namespace
}  // namespace qx
