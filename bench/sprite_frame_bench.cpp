// One full frame of a match through the sprite queue: the court, 14 players
// (shadow, body, two face halves), the ball with its shadow, a score panel of
// 40 font cells and four floating numbers; queued, sorted and blitted with the
// source colour key, at window scale 1 and 2. Beside it SDL2's software
// SDL_BlitSurface draws the same rectangles, in the same order, from surfaces
// with the same colour key. Time is per frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/alpha32_vek.h"
#include "graphics/display.h"

namespace {

using qx::TAlpha32VEK;
using qx::TALTexture;
using qx::TDDDD;
using qx::TDrawRect;

constexpr uint32_t kKey = 0x00FF00FF;

// One draw of the frame, in logical pixels.
struct Draw {
  int sheet;  // 0 court, 1 body sheet, 2 item sheet, 3 font
  int sx, sy, w, h;
  int x, y;  // top-left
  int layer;
};

std::vector<Draw> MatchFrame() {
  std::vector<Draw> d;
  d.push_back({0, 0, 0, 512, 200, 0, 0, 90});
  for (int p = 0; p < 14; ++p) {
    const int x = 30 + p * 33, y = 90 + (p % 7) * 14, layer = 511488 + y * 100 + p;
    d.push_back({2, 80, 136, 16, 8, x + 8, y + 28, layer});             // shadow
    d.push_back({1, (p % 8) * 32, (p / 8) * 32, 32, 32, x, y, layer});  // body
    d.push_back({1, 0, 192, 8, 10, x + 8, y + 4, layer});               // face halves
    d.push_back({1, 8, 192, 8, 10, x + 16, y + 4, layer});
  }
  d.push_back({2, 96, 136, 16, 8, 250, 180, 560000});
  d.push_back({2, 0, 0, 16, 16, 250, 120, 560001});
  for (int i = 0; i < 40; ++i)
    d.push_back({3, (i % 21) * 8, 12 * (i % 9), 8, 12, 8 + 8 * i, 4, 13});
  for (int n = 0; n < 4; ++n)
    for (int j = 0; j < 3; ++j)
      d.push_back({3, 8 * (j + 1), 432, 8, 12, 100 + 80 * n + 8 * j, 60, 999990 - n});
  return d;
}

// A sheet with a keyed border around each 16 x 16 block.
qx::TBitmap32 Sheet(int size) {
  qx::TBitmap32 b;
  b.Width = b.Height = size;
  b.Pixels.resize(size_t(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      b.Pixels[size_t(y) * size + x] = (x % 16 == 0 || y % 16 == 0) ? kKey : 0x00204080u + x + y;
  return b;
}

struct OurFrame {
  explicit OurFrame(int k) {
    display.ChangeToWindow(512 * k, 240 * k);
    drawer = std::make_unique<TAlpha32VEK>(&display, nullptr, k, 10000);
    const int sizes[4] = {512, 256, 256, 256};
    for (int i = 0; i < 4; ++i) {
      drawer->MakeEmptyTexture(sheets[i], "sheet", sizes[i], 0, 0);
      const uint8_t key[3] = {0xFF, 0x00, 0xFF};
      // Pixel scale k: fill the k-times surface from a logical-size bitmap.
      drawer->BitmapToTexture(sheets[i], Sheet(sizes[i]), TDrawRect{}, i == 0 ? 0 : 2, key, false);
    }
  }
  void Run(const std::vector<Draw>& frame) {
    for (const Draw& d : frame) {
      drawer->DrawAt(sheets[d.sheet], d.sx, d.sy, d.w, d.h, d.x, d.y, d.layer, 255, 0xFFFFFF, 0, 0,
                     0);
    }
    drawer->Flush();
  }
  TDDDD display;
  std::unique_ptr<TAlpha32VEK> drawer;
  TALTexture sheets[4];
};

void BM_SpriteQueueFrame(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  OurFrame frame(k);
  const std::vector<Draw> draws = MatchFrame();
  for (auto _ : state) {
    frame.Run(draws);
    benchmark::DoNotOptimize(frame.display.BackBuffer()->Bits());
  }
  state.counters["draws"] = static_cast<double>(draws.size());
}
BENCHMARK(BM_SpriteQueueFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_SdlBlitSurfaceFrame(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  SDL_Surface* target =
      SDL_CreateRGBSurfaceWithFormat(0, 512 * k, 240 * k, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* sheets[4];
  const int sizes[4] = {512, 256, 256, 256};
  for (int i = 0; i < 4; ++i) {
    const qx::TBitmap32 bitmap = Sheet(sizes[i]);
    const int n = sizes[i] * k;
    sheets[i] = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGB888);
    auto* px = static_cast<uint32_t*>(sheets[i]->pixels);
    const int pitch = sheets[i]->pitch / 4;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        px[y * pitch + x] = bitmap.Pixels[size_t(y / k) * sizes[i] + x / k];
    if (i != 0)
      SDL_SetColorKey(sheets[i], SDL_TRUE, kKey);
  }
  std::vector<Draw> draws = MatchFrame();
  // The same order the queue sorts into.
  std::stable_sort(draws.begin(), draws.end(),
                   [](const Draw& a, const Draw& b) { return a.layer < b.layer; });
  for (auto _ : state) {
    for (const Draw& d : draws) {
      SDL_Rect src{d.sx * k, d.sy * k, d.w * k, d.h * k};
      SDL_Rect dst{d.x * k, d.y * k, d.w * k, d.h * k};
      SDL_BlitSurface(sheets[d.sheet], &src, target, &dst);
    }
    benchmark::DoNotOptimize(target->pixels);
  }
  for (SDL_Surface* s : sheets)
    SDL_FreeSurface(s);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_SdlBlitSurfaceFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
