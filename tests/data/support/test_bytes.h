// Byte buffers for the codec and archive tests.
#pragma once

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace qx::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Text(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

// Reproducible noise: the same seed gives the same bytes on every machine.
inline Bytes RandomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes out(n);
  for (auto& b : out) {
    b = static_cast<std::uint8_t>(gen());
  }
  return out;
}

}  // namespace qx::test
