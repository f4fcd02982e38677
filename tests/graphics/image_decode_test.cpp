// Damaged images: every decoder either refuses with a text or gives a picture
// whose buffers match its size; none reads outside its input.
#include <gtest/gtest.h>

#include <random>

#include "graphics/bmp_reader.h"
#include "graphics/support/gfx_fixture.h"
#include "platform/image_codec.h"

namespace qx {
namespace {

void ExpectConsistent(const platform::Image& image) {
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  if (image.Paletted()) {
    EXPECT_EQ(image.indices.size(), count);
    EXPECT_LE(image.palette.size(), 256u);
  } else {
    EXPECT_EQ(image.pixels.size(), count);
  }
}

TEST(ImageDecode, DamagedFilesAreRefusedOrDecodedWhole) {
  const platform::Image rgb =
      test::TrueColour(12, 9, 24, [](int x, int y) { return uint32_t(x * 20 + y * 7); });
  const platform::Image pal =
      test::Paletted(12, 9, {1, 2, 3, 4}, [](int x, int y) { return uint8_t((x + y) % 4); });
  struct Source {
    std::vector<uint8_t> bytes;
    platform::DecodedImage (*decode)(std::span<const uint8_t>);
  };
  const Source sources[] = {
      {platform::EncodePng(rgb), platform::DecodePng},
      {platform::EncodePng(pal), platform::DecodePng},
      {platform::EncodeJpeg(rgb, 80), platform::DecodeJpeg},
      {test::BmpBytes(rgb), ReadBmp},
      {test::BmpBytes(pal), ReadBmp},
  };
  std::mt19937 gen(7);
  for (const Source& s : sources) {
    ASSERT_FALSE(s.bytes.empty());
    const platform::DecodedImage good = s.decode(s.bytes);
    ASSERT_TRUE(good.ok()) << good.reason;
    ExpectConsistent(good.image);
    for (int round = 0; round < 200; ++round) {
      std::vector<uint8_t> bytes = s.bytes;
      const int flips = 1 + static_cast<int>(gen() % 4);
      for (int f = 0; f < flips; ++f)
        bytes[gen() % bytes.size()] = static_cast<uint8_t>(gen());
      if (round % 5 == 0)
        bytes.resize(gen() % bytes.size());
      const platform::DecodedImage out = s.decode(bytes);
      if (out.ok()) {
        ExpectConsistent(out.image);
      } else {
        EXPECT_TRUE(out.image.Empty());
        EXPECT_FALSE(out.reason.empty());
      }
    }
  }
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

std::vector<uint8_t> RleBmp(uint32_t compression, uint16_t bits, int w, int h,
                            std::vector<uint8_t> rows) {
  std::vector<uint8_t> b = test::BmpBytes(test::Paletted(
      w, h, {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FFFFFF}, [](int, int) { return uint8_t(0); }));
  const uint32_t off = b[10] | (b[11] << 8);
  b.resize(off);
  b[28] = static_cast<uint8_t>(bits);
  b[30] = static_cast<uint8_t>(compression);
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

TEST(ImageDecode, RunLengthEncodedBitmapsDecodeAndCutStrayRuns) {
  // RLE8, 4 x 3, bottom row first: a run of 1s; an absolute run 2 3 2 then one 0;
  // a delta past the right edge, a run that overruns the width (cut), end of bitmap.
  const std::vector<uint8_t> rle8 = {4, 1, 0, 0, 0, 3, 2, 3, 2, 0, 1,
                                     0, 0, 0, 0, 2, 3, 0, 9, 3, 0, 1};
  const platform::DecodedImage rle8_read = ReadBmp(RleBmp(1, 8, 4, 3, rle8));
  ASSERT_TRUE(rle8_read.ok()) << rle8_read.reason;
  const platform::Image& image = rle8_read.image;
  EXPECT_TRUE(image.run_length);
  EXPECT_EQ(image.bit_depth, 8);
  const std::vector<uint8_t> want8 = {0, 0, 0, 3,   // top row: delta to x 3, then the cut run
                                      2, 3, 2, 0,   // middle row
                                      1, 1, 1, 1};  // bottom row
  EXPECT_EQ(image.indices, want8);
  // RLE4: two pixels a byte, alternating in a run.
  const std::vector<uint8_t> rle4 = {4, 0x12, 0, 0, 0, 3, 0x30, 0x10, 0, 1};
  const platform::DecodedImage rle4_read = ReadBmp(RleBmp(2, 4, 4, 2, rle4));
  ASSERT_TRUE(rle4_read.ok()) << rle4_read.reason;
  EXPECT_EQ(rle4_read.image.bit_depth, 4);
  const std::vector<uint8_t> want4 = {3, 0, 1, 0, 1, 2, 1, 2};
  EXPECT_EQ(rle4_read.image.indices, want4);
  // An absolute run that needs bytes the file lacks is refused.
  const platform::DecodedImage cut = ReadBmp(RleBmp(1, 8, 4, 3, {0, 9, 1, 2}));
  EXPECT_EQ(cut.error, platform::ImageError::kRefused);
  EXPECT_EQ(cut.reason, "TNkInternalDIB.LoadFromStream: Stream read error");
  // Run-length rows only for 8 and 4 bits.
  EXPECT_EQ(ReadBmp(RleBmp(1, 4, 4, 3, rle8)).reason,
            "TNkInternalDIB.LoadFromStream: Unsupported Compression");
}

}  // namespace
}  // namespace qx
