/*
 * Computes a red-weighted squared distance between two 0x00RRGGBB colours in whole numbers.
 */
#include "data/uniform_colour.h"

namespace qx {

namespace {

constexpr int kRedShift = 16;
constexpr int kGreenShift = 8;
constexpr int kBlueShift = 0;
constexpr int64_t kChannelMax = 255;
constexpr int64_t kRedBase = 512;     // 2 x 256: red weighs 2 plus the mean red's share
constexpr int64_t kGreenWeight = 1024;  // 4 x 256
constexpr int64_t kBlueBase = 512;

int64_t Channel(uint32_t c, int shift) {
  return static_cast<int64_t>((c >> shift) & 0xFF);
}

}  // namespace

int64_t UniformDistanceSq256(uint32_t a, uint32_t b) {
  const int64_t mean_red = (Channel(a, kRedShift) + Channel(b, kRedShift)) / 2;
  const int64_t dr = Channel(a, kRedShift) - Channel(b, kRedShift);
  const int64_t dg = Channel(a, kGreenShift) - Channel(b, kGreenShift);
  const int64_t db = Channel(a, kBlueShift) - Channel(b, kBlueShift);
  // The weights are 2 + mean red/256 for red, 4 for green and 2 + (255 - mean red)/256 for blue,
  // all times 256. Pure red against black gives mean red 127 and 639 x 255 x 255 = 41,550,975.
  return (kRedBase + mean_red) * dr * dr + kGreenWeight * dg * dg +
         (kBlueBase + kChannelMax - mean_red) * db * db;
}

}  // namespace qx
