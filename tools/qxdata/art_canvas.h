// A small pixel canvas for the data pack's generated pictures. The same
// canvas holds palette indices (character sheets) or 0x00RRGGBB colours
// (everything else); the encoder decides which.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qxdata {

struct Canvas {
  int w = 0;
  int h = 0;
  std::vector<uint32_t> px;  // rows top to bottom

  Canvas() = default;
  Canvas(int width, int height, uint32_t fill = 0)
      : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  uint32_t At(int x, int y) const { return Inside(x, y) ? px[static_cast<size_t>(y) * w + x] : 0; }
  void Set(int x, int y, uint32_t v) {
    if (Inside(x, y)) {
      px[static_cast<size_t>(y) * w + x] = v;
    }
  }
  void Fill(int x, int y, int width, int height, uint32_t v);
  // Filled shapes; centres and radii in pixels (a pixel's centre is x + 0.5).
  void Disc(double cx, double cy, double r, uint32_t v);
  void Ellipse(double cx, double cy, double rx, double ry, uint32_t v);
  // A thick segment with round ends.
  void Capsule(double x0, double y0, double x1, double y1, double r, uint32_t v);
  void Line(int x0, int y0, int x1, int y1, uint32_t v);
  // Copies `src` with its top-left at (x, y); pixels equal to `skip` stay out.
  void Blit(const Canvas& src, int x, int y, uint32_t skip);
  // Background pixels that touch (side by side) a pixel of neither the
  // background nor `colour` take `colour`: a one-pixel outline around shapes.
  void Outline(uint32_t background, uint32_t colour);
};

// Colour helpers (0x00RRGGBB).
constexpr uint32_t Rgb(int r, int g, int b) {
  return (static_cast<uint32_t>(r & 255) << 16) | (static_cast<uint32_t>(g & 255) << 8) |
         static_cast<uint32_t>(b & 255);
}
uint32_t Mix(uint32_t a, uint32_t b, double t);  // t = 0 gives a, 1 gives b
uint32_t Scale(uint32_t c, double f);            // brighter above 1, darker below

// PNG bytes of a colour canvas (24-bit RGB).
std::vector<uint8_t> EncodeRgbPng(const Canvas& c);
// PNG bytes of an index canvas as an 8-bit paletted image whose colour table
// is `palette` (0x00RRGGBB, up to 256 entries).
std::vector<uint8_t> EncodeIndexPng(const Canvas& c, std::span<const uint32_t> palette);

}  // namespace qxdata
