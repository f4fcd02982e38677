/*
 * Builds test data on disk. TempProgramFolder points the platform's program folder at a new
 * temporary directory for as long as it lives, and Write puts files into that directory by game
 * name. TrueColour and Paletted fill an image row by row from a per-pixel function. BmpBytes
 * serialises such an image into BMP bytes. The constructor saves the folder that was active before
 * it, and the destructor restores it, so nested instances must be destroyed in reverse order of
 * creation.
 */
#include "graphics/support/gfx_fixture.h"

#include <atomic>
#include <fstream>
#include <random>

#include "platform/paths.h"

namespace qx::test {

TempProgramFolder::TempProgramFolder() : previous_(platform::ProgramFolder()) {
  // The static counter keeps names distinct within one process even if the random device repeats a
  // value.
  static std::atomic<int> counter{0};
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("qx_gfx_" + std::to_string(rd()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
  // previous_ was already captured in the initializer list, before this call replaces the folder.
  platform::SetProgramFolder(path_);
}

TempProgramFolder::~TempProgramFolder() {
  // The folder is restored before the directory is deleted, so nothing keeps resolving paths into
  // a folder that is gone.
  platform::SetProgramFolder(previous_);
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempProgramFolder::Write(std::string_view game_name, std::span<const uint8_t> bytes) const {
  // The game name is mapped under this folder, not the global one, and missing parent directories
  // are created first.
  const std::filesystem::path p = platform::MapGamePath(path_, game_name);
  std::filesystem::create_directories(p.parent_path());
  // trunc makes a second Write to the same name replace the file instead of extending it.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

platform::Image TrueColour(int w, int h, int bit_depth,
                           const std::function<uint32_t(int, int)>& fn) {
  platform::Image image;
  image.width = w;
  image.height = h;
  image.bit_depth = bit_depth;
  // Pixels are stored row-major with y outer, so pixel (x, y) sits at index y * w + x. BmpBytes
  // indexes the same way.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.pixels.push_back(fn(x, y));
  return image;
}

platform::Image Paletted(int w, int h, std::vector<uint32_t> palette,
                         const std::function<uint8_t(int, int)>& fn) {
  platform::Image image;
  image.width = w;
  image.height = h;
  // The depth is always set to 8 here, and only indices is filled, so pixels stays empty.
  image.bit_depth = 8;
  image.palette = std::move(palette);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.indices.push_back(fn(x, y));
  return image;
}

namespace {
// Writes the low 16 bits little-endian, the byte order BMP fields use.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
}  // namespace

std::vector<uint8_t> BmpBytes(const platform::Image& image) {
  const bool paletted = image.Paletted();
  // Truecolour images are always written at 24 bits, whatever their bit_depth, so any alpha byte
  // is dropped.
  const uint32_t bits = paletted ? 8 : 24;
  const uint32_t table = paletted ? 256 * 4 : 0;
  // Rows are padded to a multiple of 4 bytes. For example, width 2 at 24 bits gives (48 + 31) / 32
  // = 2 words, so a stride of 8 bytes: 6 bytes of data and 2 of padding.
  const uint32_t stride = ((image.width * bits + 31) / 32) * 4;
  // The pixel data starts after the 14-byte file header, the 40-byte info header and the colour
  // table, if there is one.
  const uint32_t off = 14 + 40 + table;
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  // The file size, followed by the reserved field and the pixel-data offset.
  Put32(b, off + stride * image.height);
  Put32(b, 0);
  Put32(b, off);
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(image.width));
  Put32(b, static_cast<uint32_t>(image.height));
  // One plane, then the bit count, compression 0 (uncompressed) and the pixel-data size. The
  // resolution and colour-count fields that follow stay 0.
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, 0);
  Put32(b, stride * image.height);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  if (paletted) {
    // The table always has 256 entries. Palette entries beyond the given ones are written as 0,
    // and the top byte of each colour is masked off.
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = i < static_cast<int>(image.palette.size()) ? image.palette[i] : 0;
      Put32(b, c & 0x00FFFFFF);  // blue, green, red, 0
    }
  }
  // BMP stores rows bottom-up, so the last image row is written first.
  for (int y = image.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < image.width; ++x) {
      if (paletted) {
        row.push_back(image.indices[y * image.width + x]);
      } else {
        const uint32_t p = image.pixels[y * image.width + x];
        // The bytes go out blue, green, red, taking the low, middle and high bytes of 0xAARRGGBB.
        row.push_back(static_cast<uint8_t>(p));
        row.push_back(static_cast<uint8_t>(p >> 8));
        row.push_back(static_cast<uint8_t>(p >> 16));
      }
    }
    // Pads the row with zeros to the 4-byte stride.
    row.resize(stride, 0);
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

}  // namespace qx::test
