// Small numeric helpers of the ball code: truncating real arithmetic that saturates instead of
// overflowing, and the triangle wave of the weaving special shots.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "data/glb_const.h"
#include "match/match_math.h"

namespace qx::ballmath {

// Truncates toward zero into a 32-bit integer, saturating at the limits; NaN is 0.
inline int32_t TruncSat(long double v) {
  if (std::isnan(v)) {
    return 0;
  }
  if (v >= static_cast<long double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (v <= static_cast<long double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(std::trunc(v));
}

// A 64-bit intermediate clamped back into 32 bits.
inline int32_t Sat(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) {
    return std::numeric_limits<int32_t>::max();
  }
  if (v < std::numeric_limits<int32_t>::min()) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(v);
}

// v + 1, staying at the top (counters restored from a peer may hold anything).
inline void Inc(int32_t& v) {
  if (v < std::numeric_limits<int32_t>::max()) {
    v += 1;
  }
}

// v * p / 100 truncating toward zero, saturating.
inline int32_t Pct(int32_t v, int32_t p) {
  return Sat(static_cast<int64_t>(v) * p / 100);
}

// By-value minimum and maximum: record fields are packed, and the standard
// ones would bind references to unaligned members.
inline int32_t Max(int32_t a, int32_t b) {
  return a > b ? a : b;
}
inline int32_t Min(int32_t a, int32_t b) {
  return a < b ? a : b;
}
inline int64_t Max64(int64_t a, int64_t b) {
  return a > b ? a : b;
}
inline int64_t Min64(int64_t a, int64_t b) {
  return a < b ? a : b;
}
inline long double MaxL(long double a, long double b) {
  return a > b ? a : b;
}

inline long double Hypot(long double a, long double b) {
  return std::hypot(a, b);
}

inline int32_t Sign(int64_t v) {
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

inline int32_t Abs(int32_t v) {
  return v == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                  : (v < 0 ? -v : v);
}

inline long double Rad(long double deg) {
  return deg * 3.14159265358979323846L / 180.0L;
}

// Scales the vector (x, y, z) to length `speed`: each component becomes
// Trunc(component x speed / length); a zero vector gives (speed, 0, 0).
inline void ScaleToLength(int64_t x, int64_t y, int64_t z, int32_t speed, int32_t& ox, int32_t& oy,
                          int32_t& oz) {
  const long double lx = static_cast<long double>(x);
  const long double ly = static_cast<long double>(y);
  const long double lz = static_cast<long double>(z);
  const long double len = std::sqrt(lx * lx + ly * ly + lz * lz);
  if (len == 0) {
    ox = speed;
    oy = 0;
    oz = 0;
    return;
  }
  ox = TruncSat(lx * speed / len);
  oy = TruncSat(ly * speed / len);
  oz = TruncSat(lz * speed / len);
}

// Whether (side, member) names a player of the match. Links that arrive in a
// snapshot are checked with this before they index anything.
inline bool ValidPlayer(int side, int member) {
  return side >= 0 && side <= 1 && member >= 0 && member <= kBackOutfielder;
}

inline int Mod8(int v) {
  return ((v % 8) + 8) % 8;
}

// Direction code of a vector: 8 sectors of 45 degrees clockwise from +z, a
// diagonal belonging to the z-major sector; the zero vector gives 4.
inline int DirectionCode8(int64_t dx, int64_t dz) {
  if (dx == 0 && dz == 0) {
    return 4;
  }
  const int64_t ax = dx < 0 ? -dx : dx;
  const int64_t az = dz < 0 ? -dz : dz;
  if (dx >= 0 && dz > 0) {
    return ax <= az ? 0 : 1;
  }
  if (dx > 0) {
    return ax > az ? 2 : 3;
  }
  if (dz < 0) {
    return ax <= az ? 4 : 5;
  }
  return ax > az ? 6 : 7;
}

// Triangle wave of half-period n and amplitude speed a: (t mod n) x a while
// t mod 2n < n, else (n - t mod n) x a. n must be positive.
inline int32_t Tri(int32_t t, int32_t n, int32_t a) {
  const int64_t m = t % n;
  if (t % (2 * static_cast<int64_t>(n)) < n) {
    return Sat(m * a);
  }
  return Sat((n - m) * a);
}

}  // namespace qx::ballmath
