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
    std::string (*decode)(std::span<const uint8_t>, platform::Image&);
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
    platform::Image image;
    ASSERT_EQ(s.decode(s.bytes, image), "");
    ExpectConsistent(image);
    for (int round = 0; round < 200; ++round) {
      std::vector<uint8_t> bytes = s.bytes;
      const int flips = 1 + static_cast<int>(gen() % 4);
      for (int f = 0; f < flips; ++f)
        bytes[gen() % bytes.size()] = static_cast<uint8_t>(gen());
      if (round % 5 == 0)
        bytes.resize(gen() % bytes.size());
      platform::Image out;
      const std::string error = s.decode(bytes, out);
      if (error.empty()) {
        ExpectConsistent(out);
      } else {
        EXPECT_TRUE(out.Empty());
      }
    }
  }
}

}  // namespace
}  // namespace qx
