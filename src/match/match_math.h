// Numeric and sound-position routines the match objects share.
#pragma once

#include <cmath>
#include <cstdint>

namespace qx {

struct TQXCharAbility;

struct TQXConstBlock;

// A speed in the tables' units -> 1/100 pixel per frame (FCTOVEKMAG percent).
int32_t ScaleSpeed(const TQXConstBlock& k, int32_t v);
// The same with a further percentage p (the ball-speed option) over SHOOTMAG.
int32_t ScaleShotSpeed(const TQXConstBlock& k, int32_t v, int32_t p);
// The reverse of ScaleSpeed, in floating point, truncated toward zero (0 when FCTOVEKMAG is 0).
int32_t UnscaleSpeed(const TQXConstBlock& k, int32_t v);
// Stereo pan of a sound made at court x, for the sound service's pan width.
int32_t SoundPanFromX(int32_t x, int32_t width);

// The three layer levels (percent) of a sound made at depth z and height y.
struct TSoundMix {
  int32_t Ground;
  int32_t Height;
  int32_t Depth;
};
TSoundMix SoundMixFromDistance(int32_t z, int32_t y);

// Euclidean distance in x and z, truncated: the whole square root of
// dx * dx + dz * dz, settled in integers (the exact root truncated, whatever
// the floating-point root rounds to). Called for every player and ball many
// times a step, so it lives here, inline.
inline int32_t DistanceXZ(int32_t dx, int32_t dz) {
  const uint64_t n =
      static_cast<uint64_t>(int64_t{dx} * dx) + static_cast<uint64_t>(int64_t{dz} * dz);
  auto root = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
  while (root * root > n) {
    --root;
  }
  while ((root + 1) * (root + 1) <= n) {
    ++root;
  }
  return static_cast<int32_t>(root);
}

// The rank row a rating selects: 0-3 row 0, 4-5 row 1, 6-7 row 2, 8-10 row 3, 11-12 row 4,
// 13-15 row 5, anything else row 6.
int32_t RatingToLevel(int32_t r);
// A level 0..6 kept as it is; anything else row 0.
int32_t LevelAsIs(int32_t v);
// The rank row an ability byte (TRankAbility) selects: a rating through RatingToLevel, a level
// as it is; row 0 without an ability or for another byte.
int32_t AbilityRankRow(const TQXCharAbility* ability, int ability_byte);

}  // namespace qx
