// Bytes as lower-case hexadecimal text, for comparing digests with published vectors.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace qxtest {

inline std::string HexText(std::span<const std::uint8_t> bytes) {
  std::string out;
  char two[3];
  for (const std::uint8_t b : bytes) {
    std::snprintf(two, sizeof(two), "%02x", b);
    out += two;
  }
  return out;
}

}  // namespace qxtest
