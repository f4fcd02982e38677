// SHA-256 for the archive digests. The library that computes it stays behind
// this one call, so the game code never sees a crypto header.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace platform {

// The standard 32-byte SHA-256 digest of `bytes` (big-endian state words H0..H7).
std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> bytes);

}  // namespace platform
