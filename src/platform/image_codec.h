// PNG and JPEG through libpng and libjpeg, into and out of our own pixel and
// index buffers. Decoders never throw: a refused image gives the decoder's own
// error text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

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

// Decodes a PNG. Grey images come back paletted with a grey colour table, as a
// device-independent bitmap holds them; 16-bit channels are cut to 8 bits.
// Returns "" on success, else the decoder's error text.
std::string DecodePng(std::span<const uint8_t> bytes, Image& out);

// Decodes a JPEG into 24-bit RGB. Returns "" on success, else the error text.
std::string DecodeJpeg(std::span<const uint8_t> bytes, Image& out);

// Encodes a PNG: paletted images with their bit depth and colour table, 24-bit
// as RGB, 32-bit as RGBA. Empty on failure.
std::vector<uint8_t> EncodePng(const Image& image);

// Encodes a 24-bit image as a baseline JPEG. Empty on failure.
std::vector<uint8_t> EncodeJpeg(const Image& image, int quality);

// Writes X8R8G8B8 pixels (`pitch` pixels a row) as an RGB PNG file.
bool WritePngRgb(const std::filesystem::path& file, int width, int height, const uint32_t* pixels,
                 int pitch, std::string* error = nullptr);

}  // namespace platform
