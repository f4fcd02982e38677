// A locked room's password never travels: the host's join answer carries a
// fresh nonce and the entry carries SHA-256(nonce || password) made with it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace qx {

using TJoinDigest = std::array<uint8_t, 32>;

// SHA-256 of the nonce's four little-endian bytes followed by the password's bytes
// (at most platform::kRoomPasswordChars of them are used).
TJoinDigest JoinDigest(uint32_t nonce, std::string_view password);

// Compares two digests in time independent of where they differ.
bool SameDigest(std::span<const uint8_t, 32> a, std::span<const uint8_t, 32> b);

// A number from the system's random source, never the match's generator, so
// joining and hosting never move the match's random numbers.
uint32_t DrawNetRandom();

}  // namespace qx
