#include "data/random.h"

#include <chrono>

namespace qx {

uint32_t RandSeed = 0;

int32_t Random(int32_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  const uint64_t product = static_cast<uint64_t>(RandSeed) * static_cast<uint32_t>(n);
  return static_cast<int32_t>(static_cast<uint32_t>(product >> 32));
}

void RandomizeFromClock() {
  // Wall-clock ticks folded to 32 bits, so two start-ups practically never share a seed.
  const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  const uint64_t value = static_cast<uint64_t>(ticks);
  RandSeed = static_cast<uint32_t>(value ^ (value >> 32));
}

}  // namespace qx
