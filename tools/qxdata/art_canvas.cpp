/*
 * Implements the canvas drawing routines (rectangle fill, filled ellipses and capsules tested at
 * pixel centres, integer lines, keyed copies and a one-pixel outline), plus colour blending and
 * PNG encoding. Every shape writes through Set, so any part falling off the canvas is dropped
 * rather than wrapped. The encoders pass the pixel vector to the platform codec either as 24-bit
 * colours or as 8-bit indices with a 256-entry palette.
 */
#include "art_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/image_codec.h"

namespace qxdata {

void Canvas::Fill(int x, int y, int width, int height, uint32_t v) {
  // A zero or negative width or height draws nothing.
  for (int j = y; j < y + height; ++j) {
    for (int i = x; i < x + width; ++i) {
      Set(i, j, v);
    }
  }
}

void Canvas::Disc(double cx, double cy, double r, uint32_t v) {
  Ellipse(cx, cy, r, r, v);
}

void Canvas::Ellipse(double cx, double cy, double rx, double ry, uint32_t v) {
  if (rx <= 0 || ry <= 0) {
    return;
  }
  // The box is rounded outward, and a pixel is filled when its centre lies inside the normalised
  // ellipse. With cx = 4 and rx = 1 the box is x 3..5: centres 3.5 and 4.5 give |dx| = 0.5 and are
  // filled, while 5.5 gives 1.5 and is not.
  const int x0 = static_cast<int>(std::floor(cx - rx));
  const int x1 = static_cast<int>(std::ceil(cx + rx));
  const int y0 = static_cast<int>(std::floor(cy - ry));
  const int y1 = static_cast<int>(std::ceil(cy + ry));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const double dx = (x + 0.5 - cx) / rx;
      const double dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) {
        Set(x, y, v);
      }
    }
  }
}

void Canvas::Capsule(double x0, double y0, double x1, double y1, double r, uint32_t v) {
  const int bx0 = static_cast<int>(std::floor(std::min(x0, x1) - r));
  const int bx1 = static_cast<int>(std::ceil(std::max(x0, x1) + r));
  const int by0 = static_cast<int>(std::floor(std::min(y0, y1) - r));
  const int by1 = static_cast<int>(std::ceil(std::max(y0, y1) + r));
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  const double len2 = dx * dx + dy * dy;
  for (int y = by0; y <= by1; ++y) {
    for (int x = bx0; x <= bx1; ++x) {
      const double px0 = x + 0.5 - x0;
      const double py0 = y + 0.5 - y0;
      // t projects the pixel centre onto the segment; clamping it to 0..1 makes the round ends. A
      // zero-length segment leaves t at 0, which gives a disc around (x0, y0).
      double t = len2 > 0 ? (px0 * dx + py0 * dy) / len2 : 0.0;
      t = std::clamp(t, 0.0, 1.0);
      const double ex = px0 - t * dx;
      const double ey = py0 - t * dy;
      if (ex * ex + ey * ey <= r * r) {
        Set(x, y, v);
      }
    }
  }
}

// Integer line stepping with dy kept negative: err weighs both axes, so a diagonal step takes both
// branches, and the loop ends on the exact endpoint.
void Canvas::Line(int x0, int y0, int x1, int y1, uint32_t v) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Set(x0, y0, v);
    if (x0 == x1 && y0 == y1) {
      return;
    }
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::Blit(const Canvas& src, int x, int y, uint32_t skip) {
  for (int j = 0; j < src.h; ++j) {
    for (int i = 0; i < src.w; ++i) {
      const uint32_t v = src.At(i, j);
      if (v != skip) {
        Set(x + i, y + j, v);
      }
    }
  }
}

void Canvas::Outline(uint32_t background, uint32_t colour) {
  // Tests read this snapshot, so outline pixels painted in this pass never cause further outline
  // pixels.
  const Canvas before = *this;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (before.At(x, y) != background) {
        continue;
      }
      static constexpr int kN[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (const auto& n : kN) {
        const int nx = x + n[0];
        const int ny = y + n[1];
        if (!before.Inside(nx, ny)) {
          continue;
        }
        const uint32_t v = before.At(nx, ny);
        if (v != background && v != colour) {
          Set(x, y, colour);
          break;
        }
      }
    }
  }
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  const auto ch = [&](int shift) {
    const double ca = (a >> shift) & 255;
    const double cb = (b >> shift) & 255;
    // Channels are interpolated separately and clamped, so t outside 0..1 saturates. The top byte
    // of the result is always zero. Example: Mix(0, 0xFF0000, 0.5) gives red lround(127.5) = 128.
    return static_cast<uint32_t>(std::lround(std::clamp(ca + (cb - ca) * t, 0.0, 255.0)));
  };
  return (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

uint32_t Scale(uint32_t c, double f) {
  // f = 1.5 goes halfway toward white; f = 0.5 goes halfway toward black.
  return f >= 1.0 ? Mix(c, 0xFFFFFF, f - 1.0) : Mix(0x000000, c, f);
}

std::vector<uint8_t> EncodeRgbPng(const Canvas& c) {
  platform::Image image;
  image.width = c.w;
  image.height = c.h;
  image.bit_depth = 24;
  image.pixels = c.px;
  return platform::EncodePng(image);
}

std::vector<uint8_t> EncodeIndexPng(const Canvas& c, std::span<const uint32_t> palette) {
  platform::Image image;
  image.width = c.w;
  image.height = c.h;
  image.bit_depth = 8;
  image.palette.assign(palette.begin(), palette.end());
  // Short palettes are padded with black; entries past 256 are cut off.
  image.palette.resize(256, 0);
  image.indices.resize(c.px.size());
  for (size_t i = 0; i < c.px.size(); ++i) {
    // Only the low byte of each pixel is kept as its index.
    image.indices[i] = static_cast<uint8_t>(c.px[i]);
  }
  return platform::EncodePng(image);
}

}  // namespace qxdata
