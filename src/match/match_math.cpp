/*
 * Converts table speeds to movement units through the constants' percentages, and maps a sound's
 * court position to a stereo pan and three layer levels. It also turns character ratings and
 * levels into rank-table rows.
 */
#include "match/match_math.h"

#include <algorithm>
#include <cmath>

#include "data/glb_const.h"
#include "data/int_math.h"
#include "match/char_rec.h"

namespace qx {

int32_t ScaleSpeed(const TQXConstBlock& k, int32_t v) {
  return ApplyPercent(v, k.QXETC.FCTOVEKMAG);
}

// The percentage is composed before it is applied: for example, FCTOVEKMAG 80, p 100 and SHOOTMAG
// 50 give 80 * (100 + 50) / 100 = 120.
int32_t ScaleShotSpeed(const TQXConstBlock& k, int32_t v, int32_t p) {
  return ApplyPercent(v, k.QXETC.FCTOVEKMAG * (p + k.QXSHOOT.SHOOTMAG) / 100);
}

int32_t UnscaleSpeed(const TQXConstBlock& k, int32_t v) {
  if (k.QXETC.FCTOVEKMAG == 0) {
    return 0;
  }
  const long double r = static_cast<long double>(v) * 100.0L / k.QXETC.FCTOVEKMAG;
  return static_cast<int32_t>(std::trunc(r));
}

// x = 0 gives -100, x = 25600 gives 0 (centre) and x = 51200 gives 100, each scaled by three times
// the width.
int32_t SoundPanFromX(int32_t x, int32_t width) {
  // Off the court a sound stays at the full side: no pan beyond it, and no overflow for an
  // object placed far away.
  const int64_t pan = std::clamp<int64_t>(int64_t{x} * 200 / 51200 - 100, -100, 100);
  return static_cast<int32_t>(pan) * (width * 3);
}

// The height in whole units fades the overall level above 74, down to a floor of 25. For example,
// y = 10000 gives h = 100, fade 8 and overall 92. That same height puts all of the sound in the
// high layer, since clamp(84, 0, 74) * 100 / 74 = 100.
TSoundMix SoundMixFromDistance(int32_t z, int32_t y) {
  const int32_t h = y / 100;
  const int32_t fade = h > 74 ? (h - 74) * 100 / 300 : 0;
  const int32_t overall = fade < 75 ? 100 - fade : 25;
  const int32_t high = ClampInt(h - 16, 0, 74) * 100 / 74;
  const int32_t deep = ClampInt(z - 600, 0, 9400) * 100 / 9400;
  const int32_t depth = deep * (100 - high) / 100;
  const int32_t ground = (100 - high) - depth;
  return {ApplyPercent(ground, overall), ApplyPercent(high, overall), ApplyPercent(depth, overall)};
}

int32_t RatingToLevel(int32_t r) {
  if (r >= 0 && r <= 3)
    return 0;
  if (r >= 4 && r <= 5)
    return 1;
  if (r >= 6 && r <= 7)
    return 2;
  if (r >= 8 && r <= 10)
    return 3;
  if (r >= 11 && r <= 12)
    return 4;
  if (r >= 13 && r <= 15)
    return 5;
  return 6;
}

int32_t LevelAsIs(int32_t v) {
  return (v >= 0 && v <= 6) ? v : 0;
}

// Rating bytes index Ratings by their offset from raSpin, and the two level bytes index Levels by
// their offset from raFormation.
int32_t AbilityRankRow(const TQXCharAbility* ability, int ability_byte) {
  if (ability == nullptr) {
    return 0;
  }
  if (ability_byte >= raSpin && ability_byte <= raGuts) {
    return RatingToLevel(ability->Ratings[ability_byte - raSpin]);
  }
  if (ability_byte == raFormation || ability_byte == raReach) {
    return LevelAsIs(ability->Levels[ability_byte - raFormation]);
  }
  return 0;
}

}  // namespace qx
