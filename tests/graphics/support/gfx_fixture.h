// Shared test helpers: a fresh program folder to hold data files, and small
// images written as PNG, JPEG or BMP bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image_codec.h"

namespace qx::test {

// A fresh temporary folder that plays the program's folder for its lifetime.
class TempProgramFolder {
 public:
  TempProgramFolder();
  ~TempProgramFolder();
  const std::filesystem::path& Path() const { return path_; }
  // Writes bytes under the game name ("data\bmp\x.png").
  void Write(std::string_view game_name, std::span<const uint8_t> bytes) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// A w x h truecolour image; fn(x, y) gives 0xAARRGGBB. bit_depth 24 or 32.
platform::Image TrueColour(int w, int h, int bit_depth,
                           const std::function<uint32_t(int, int)>& fn);
// A w x h 8-bit paletted image; fn(x, y) gives the index.
platform::Image Paletted(int w, int h, std::vector<uint32_t> palette,
                         const std::function<uint8_t(int, int)>& fn);

// A bottom-up BMP file: 24-bit from pixels, or 8-bit with a colour table from indices.
std::vector<uint8_t> BmpBytes(const platform::Image& image);

}  // namespace qx::test
