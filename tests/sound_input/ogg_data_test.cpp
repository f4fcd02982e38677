// Ogg Vorbis files decoded as the sound service decodes them at start-up:
// sizes, loop points from the 200-byte header, other rates, and damaged files.
#include "sound_input/ogg_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound_input/support/ogg_encode.h"

namespace qx {
namespace {

using test::EncodeOgg;
using test::TOggSpec;
using test::WithLoopHeader;

class OggData : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(BindVorbis(&error)) << error;
  }
};

size_t Bytes(const platform::PcmRef& pcm) {
  return pcm->samples.size() * sizeof(int16_t);
}

// Mean absolute sample of the left side over frames [from, to).
double Level(const platform::PcmData& pcm, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) {
    sum += std::abs(pcm.samples[2 * i]);
  }
  return sum / static_cast<double>(to - from);
}

// The Ogg page checksum (polynomial 0x04C11DB7, no reflection).
uint32_t OggCrc(const uint8_t* data, size_t size) {
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= static_cast<uint32_t>(data[i]) << 24;
    for (int b = 0; b < 8; ++b) {
      crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
  }
  return crc;
}

// Rewrites the last page's granule position (the stream's claimed length) with a valid checksum.
void ClaimLength(std::vector<uint8_t>& ogg, uint64_t frames) {
  size_t last = 0;
  for (size_t i = 0; i + 4 <= ogg.size(); ++i) {
    if (std::memcmp(&ogg[i], "OggS", 4) == 0) {
      last = i;
    }
  }
  std::memcpy(&ogg[last + 6], &frames, 8);
  std::memset(&ogg[last + 22], 0, 4);
  const uint32_t crc = OggCrc(&ogg[last], ogg.size() - last);
  std::memcpy(&ogg[last + 22], &crc, 4);
}

TEST_F(OggData, ADecodedSoundIsRoundedUpWithSilenceAfterIt) {
  const TOggDecodeResult r = DecodeOggStream(EncodeOgg({.Frames = 10000}));
  ASSERT_NE(r.Pcm, nullptr) << r.reason;
  EXPECT_EQ(Bytes(r.Pcm), 40960u);
  EXPECT_GT(Level(*r.Pcm, 1000, 9000), 1000.0);
  EXPECT_EQ(Level(*r.Pcm, 10000, 10240), 0.0);

  const TOggDecodeResult one = DecodeOggStream(EncodeOgg({.Frames = 1}));
  ASSERT_NE(one.Pcm, nullptr);
  EXPECT_EQ(Bytes(one.Pcm), 32768u);
  EXPECT_EQ(Level(*one.Pcm, 1, 8192), 0.0);  // fresh memory, never written by the decoder
}

TEST_F(OggData, TheGainStageScalesBy254Over256) {
  const std::vector<uint8_t> file = EncodeOgg({.Frames = 4410});
  // The stream as the library decodes it, without the gain stage.
  const platform::VorbisFileTable& api = *VorbisTable();
  platform::VorbisStream* raw_stream = nullptr;
  ASSERT_GE(api.open_callbacks(&raw_stream, file.data(), file.size()), 0);
  std::vector<int16_t> raw(4410 * 2);
  size_t got = 0;
  while (got < raw.size() * 2) {
    const long n = api.read(raw_stream, reinterpret_cast<char*>(raw.data()) + got,
                            static_cast<int>(raw.size() * 2 - got));
    ASSERT_GT(n, 0);
    got += static_cast<size_t>(n);
  }
  api.clear(raw_stream);

  const struct {
    double gain;
    int32_t numerator;  // over 256
  } cases[] = {{1.0, 254}, {0.5, 127}, {0.0, 0}};
  for (const auto& c : cases) {
    TOggData decoder;
    ASSERT_TRUE(decoder.Open(file).ok());
    decoder.Play(false);
    decoder.SetGain(c.gain);
    std::vector<int16_t> out(4410 * 2);
    const std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(out.data()), out.size() * 2);
    EXPECT_EQ(decoder.Read(bytes), static_cast<int64_t>(bytes.size()));
    for (size_t i = 0; i < out.size(); ++i) {
      ASSERT_EQ(out[i], raw[i] * c.numerator / 256) << "gain " << c.gain << ", sample " << i;
    }
  }
}

TEST_F(OggData, ALoopPointPlaysItsSpanAgainAtItsEnd) {
  // A 5-second rising ramp that loops once from 1 s back at 3 s: 0-3 s, then 1-3 s again.
  const std::vector<uint8_t> plain = EncodeOgg({.Frames = 5 * 44100, .Frequency = 0});
  const TOggDecodeResult straight = DecodeOggStream(plain);
  const TOggDecodeResult looped = DecodeOggStream(WithLoopHeader(plain, {{1.0f, 3.0f, 1}}));
  ASSERT_NE(straight.Pcm, nullptr);
  ASSERT_NE(looped.Pcm, nullptr) << looped.reason;
  ASSERT_EQ(Bytes(straight.Pcm), Bytes(looped.Pcm));
  const auto& a = straight.Pcm->samples;
  const auto& b = looped.Pcm->samples;
  // Before the loop's end both are the same stream.
  for (size_t i = 0; i < 2 * 44100 * 3 - 2 * 4096; ++i) {
    ASSERT_EQ(a[i], b[i]) << "sample " << i;
  }
  // After it the looped one is back at 1 s: 3.5 s of output sounds like 1.5 s of the ramp.
  EXPECT_NEAR(Level(*looped.Pcm, 154350, 154350 + 441), Level(*straight.Pcm, 66150, 66150 + 441),
              Level(*straight.Pcm, 66150, 66150 + 441) * 0.1);
  // Sample by sample: from 3 s on the looped sound is the stream again from 1 s, up to its end.
  size_t differ = 0;
  for (size_t i = 0; i < 2 * 44100 * 2; ++i) {
    differ += a[2 * 44100 * 1 + i] != b[2 * 44100 * 3 + i] ? 1 : 0;
  }
  EXPECT_EQ(differ, 0u);
}

TEST_F(OggData, LoopPointsBeyondTheSoundAreClampedToItsEnd) {
  TOggData decoder;
  const std::vector<uint8_t> file =
      WithLoopHeader(EncodeOgg({.Frames = 44100}), {{-4.0f, 99.0f, -1}, {7.0f, 5.0f, 2}});
  ASSERT_TRUE(decoder.Open(file).ok());
  const TOggLoopTable& p = decoder.LoopPoints();
  EXPECT_FLOAT_EQ(p[0].Start, 0.0f);
  EXPECT_NEAR(p[0].End, 1.0f, 0.01);
  EXPECT_NEAR(p[1].Start, p[1].End, 1e-6);
}

TEST_F(OggData, ALoopWhoseStartLiesAfterItsEndInsideTheSoundPlaysStraightOn) {
  // A 2-second ramp with a loop point that ends at 0.5 s but starts after that, at 0.8 s: the
  // start is held back to the end, so the loop jumps nowhere and nothing of the sound is lost.
  constexpr int64_t kFrames = 2 * 44100;
  constexpr float kLoopEnd = 0.5f;
  constexpr float kStartAfterEnd = 0.8f;
  constexpr int32_t kOnce = 1;
  const std::vector<uint8_t> plain = EncodeOgg({.Frames = kFrames, .Frequency = 0});
  const TOggDecodeResult straight = DecodeOggStream(plain);
  const TOggDecodeResult looped =
      DecodeOggStream(WithLoopHeader(plain, {{kStartAfterEnd, kLoopEnd, kOnce}}));
  ASSERT_NE(straight.Pcm, nullptr);
  ASSERT_NE(looped.Pcm, nullptr);
  ASSERT_EQ(Bytes(straight.Pcm), Bytes(looped.Pcm));
  const auto& a = straight.Pcm->samples;
  const auto& b = looped.Pcm->samples;
  for (size_t i = 0; i < static_cast<size_t>(2 * kFrames); ++i) {
    ASSERT_EQ(a[i], b[i]) << "sample " << i;
  }
}

TEST_F(OggData, SeveralLoopPointsInOneReadNeverWritePastIt) {
  const std::vector<uint8_t> file = WithLoopHeader(
      EncodeOgg({.Frames = 3 * 44100}), {{0.5f, 1.0f, 3}, {0.2f, 1.5f, -1}, {0.0f, 2.0f, 5}});
  const TOggDecodeResult r = DecodeOggStream(file);  // the sanitizer sees any overrun
  ASSERT_NE(r.Pcm, nullptr);
  EXPECT_EQ(Bytes(r.Pcm), 529408u);  // 3 s rounded up to 1,024 bytes
}

TEST_F(OggData, HalfRateSoundsAreDecodedWhole) {
  const TOggDecodeResult stereo = DecodeOggStream(EncodeOgg({.Rate = 22050, .Frames = 22050}));
  ASSERT_NE(stereo.Pcm, nullptr);
  EXPECT_EQ(Bytes(stereo.Pcm), 176400u + 1024 - 176400 % 1024);
  EXPECT_GT(Level(*stereo.Pcm, 40000, 44000), 1000.0);  // the second half is sound, not cut off
  const TOggDecodeResult mono =
      DecodeOggStream(EncodeOgg({.Rate = 22050, .Channels = 1, .Frames = 22050}));
  ASSERT_NE(mono.Pcm, nullptr);
  EXPECT_GT(Level(*mono.Pcm, 40000, 44000), 1000.0);
  const auto& s = mono.Pcm->samples;
  EXPECT_EQ(s[2000], s[2001]);  // mono: both sides alike
  EXPECT_EQ(s[2000], s[2002]);  // half rate: each frame twice
}

TEST_F(OggData, AnUnplayableRateDecodesAsSilence) {
  const TOggDecodeResult r = DecodeOggStream(EncodeOgg({.Rate = 48000, .Frames = 4800}));
  ASSERT_NE(r.Pcm, nullptr);
  EXPECT_EQ(Bytes(r.Pcm), 32768u);
  EXPECT_EQ(Level(*r.Pcm, 0, 4800), 0.0);
}

TEST_F(OggData, DamagedOrTruncatedFilesFailToLoad) {
  const std::vector<uint8_t> ogg = EncodeOgg({.Frames = 44100});
  ASSERT_NE(DecodeOggStream(ogg).Pcm, nullptr);
  ASSERT_TRUE(WholeOggPages(ogg).ok());
  const auto cut = [&](size_t keep) {
    return std::vector<uint8_t>(ogg.begin(), ogg.begin() + static_cast<long>(keep));
  };
  std::vector<uint8_t> garbage = ogg;
  std::memset(garbage.data(), 'x', 64);
  std::vector<uint8_t> flipped = ogg;
  flipped[ogg.size() / 2] ^= 0x5A;  // the page's checksum no longer holds: a hole in the sound
  std::vector<uint8_t> trailing = ogg;
  trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
  // The last page boundary before the end: a file cut exactly between two pages.
  size_t last_page = 0;
  for (size_t i = 0; i + 4 <= ogg.size(); ++i) {
    if (std::memcmp(&ogg[i], "OggS", 4) == 0) {
      last_page = i;
    }
  }
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"garbage in front", garbage},
      {"headers only", cut(100)},
      {"cut in half", cut(ogg.size() / 2)},
      {"last byte missing", cut(ogg.size() - 1)},
      {"cut between pages", cut(last_page)},
      {"a damaged page", flipped},
      {"bytes after the last page", trailing},
      {"empty", {}},
      {"cut behind a loop header", WithLoopHeader(cut(ogg.size() / 2), {{0.0f, 0.5f, 1}})},
  };
  for (const auto& c : cases) {
    const TOggDecodeResult r = DecodeOggStream(c.bytes);
    EXPECT_EQ(r.Pcm, nullptr) << c.what;
    EXPECT_EQ(r.error, TOggError::kUnreadable) << c.what;
    EXPECT_EQ(r.reason, "ファイルの読み込みに失敗") << c.what;
  }
}

TEST_F(OggData, AClaimedLengthIsCheckedBeforeAnythingIsAllocated) {
  // The decoder itself holds the last page's length claim to the samples that page can carry.
  std::vector<uint8_t> ogg = EncodeOgg({.Frames = 100});
  ClaimLength(ogg, uint64_t{1} << 40);
  TOggData decoder;
  ASSERT_TRUE(decoder.Open(ogg).ok());
  EXPECT_LT(decoder.PcmFrames(), 4096);
  // What it reports is checked against the longest sound the game keeps before allocating.
  const std::vector<uint8_t> two_seconds = EncodeOgg({.Frames = 2 * 44100});
  const TOggDecodeResult refused = DecodeOggStream(two_seconds, 1);
  EXPECT_EQ(refused.Pcm, nullptr);
  EXPECT_EQ(refused.error, TOggError::kTooLong);
  EXPECT_EQ(refused.reason, "longer than 1 s");
  EXPECT_NE(DecodeOggStream(two_seconds, 2).Pcm, nullptr);
}

TEST(OggBinding, AnIncompleteTableIsNamedAndRefused) {
  platform::VorbisFileTable table;
  std::string missing;
  ASSERT_TRUE(platform::BindVorbisFile(table, &missing));
  EXPECT_EQ(platform::MissingVorbisEntry(table), "");
  table.read = nullptr;
  EXPECT_EQ(platform::MissingVorbisEntry(table), "ov_read");
}

}  // namespace
}  // namespace qx
