// PNG and JPEG through libpng and libjpeg, into and out of our own pixel and
// index buffers. Decoders never throw: a refused image gives an Outcome with
// the decoder's own error text as its reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/outcome.h"

namespace platform {

// A decoded picture. Paletted pictures keep their indices (one byte per pixel
// whatever the bit depth), so a caller can swap the colour table.
struct Image {
  int width = 0;
  int height = 0;
  int bit_depth = 0;              // 1, 2, 4, 8: paletted; 24: RGB; 32: RGB with alpha
  bool run_length = false;        // read from run-length encoded rows (bitmaps only)
  std::vector<uint32_t> palette;  // paletted: colour table, 0x00RRGGBB
  std::vector<uint8_t> indices;   // paletted: width x height indices, rows top to bottom
  std::vector<uint32_t> pixels;   // 24/32: width x height 0xAARRGGBB (alpha 0 without alpha)

  bool Paletted() const { return bit_depth > 0 && bit_depth <= 8; }
  bool Empty() const { return width <= 0 || height <= 0; }
};

// Why a picture was refused.
enum class ImageError : uint8_t {
  kNone = 0,
  kWrongFormat,  // the bytes do not start as the decoder's format does
  kRefused,      // damaged, cut short, too large or of a kind the decoder does not read
};

// A decoded picture, or why not (the picture is then empty).
struct DecodedImage : Outcome<ImageError> {
  Image image;
};

// Decodes a PNG. Grey images come back paletted with a grey colour table, as a
// device-independent bitmap holds them; 16-bit channels are cut to 8 bits.
DecodedImage DecodePng(std::span<const uint8_t> bytes);

// Decodes a JPEG into 24-bit RGB.
DecodedImage DecodeJpeg(std::span<const uint8_t> bytes);

// Encodes a PNG: paletted images with their bit depth and colour table, 24-bit
// as RGB, 32-bit as RGBA. Empty on failure.
std::vector<uint8_t> EncodePng(const Image& image);

// Encodes a 24-bit image as a baseline JPEG. Empty on failure.
std::vector<uint8_t> EncodeJpeg(const Image& image, int quality);

// Writes X8R8G8B8 pixels (`pitch` pixels a row) as an RGB PNG file.
bool WritePngRgb(const std::filesystem::path& file, int width, int height, const uint32_t* pixels,
                 int pitch, std::string* error = nullptr);

}  // namespace platform
