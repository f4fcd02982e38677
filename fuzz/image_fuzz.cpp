// Any bytes as a PNG, a JPEG and a Windows bitmap, decoded from memory: each
// decoder refuses the bytes with a message or gives a picture whose pixel or
// index buffer holds exactly width x height entries.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_support.h"
#include "graphics/bmp_reader.h"
#include "platform/image_codec.h"

namespace {

void CheckPicture(const platform::DecodedImage& decoded) {
  const platform::Image& image = decoded.image;
  if (!decoded.ok()) {
    qx::fuzz::Require(image.Empty(), "a refused picture kept pixels");
    qx::fuzz::Require(!decoded.reason.empty(), "a refusal without a reason");
    return;
  }
  qx::fuzz::Require(image.width > 0 && image.height > 0, "an empty picture was accepted");
  const std::size_t area = static_cast<std::size_t>(image.width) * image.height;
  if (image.Paletted()) {
    qx::fuzz::Require(image.indices.size() == area, "index buffer is not width x height");
    qx::fuzz::Require(image.pixels.empty(), "a paletted picture holds pixels");
  } else {
    qx::fuzz::Require(image.bit_depth == 24 || image.bit_depth == 32, "unknown bit depth");
    qx::fuzz::Require(image.pixels.size() == area, "pixel buffer is not width x height");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  CheckPicture(platform::DecodePng(bytes));
  CheckPicture(platform::DecodeJpeg(bytes));
  CheckPicture(qx::ReadBmp(bytes));
  return 0;
}
