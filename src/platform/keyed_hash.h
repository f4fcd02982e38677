// A keyed hash and secret random bytes, for answers a host can check later
// without having kept them. The library that computes them stays behind these
// calls, so the game code never sees a crypto header.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/outcome.h"

namespace platform {

inline constexpr std::size_t kKeyedHashBytes = 32;
using KeyedHashDigest = std::array<std::uint8_t, kKeyedHashBytes>;

// HMAC-SHA-256 of `bytes` under `key`.
KeyedHashDigest KeyedHash(std::span<const std::uint8_t> key, std::span<const std::uint8_t> bytes);

enum class RandomError { kNone, kUnavailable };

// Fills `bytes` from the system's cryptographic generator; fails only when it cannot be seeded.
Outcome<RandomError> FillSecretRandom(std::span<std::uint8_t> bytes);

}  // namespace platform
