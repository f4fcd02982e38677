// How far apart two uniform colours look, for telling the sides apart: a
// red-weighted distance of 0x00RRGGBB colours (the eye separates greens best
// and reds and blues by how much red both have).
#pragma once

#include <cstdint>

namespace qx {

// The squared distance times 256, so that it stays in whole numbers.
int64_t UniformDistanceSq256(uint32_t a, uint32_t b);

}  // namespace qx
