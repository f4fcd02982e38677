/*
 * Builds the SHA-256 entry digest of a nonce and password, compares two digests, and draws system
 * random numbers.
 */
#include "online/transport/join_password.h"

#include <algorithm>
#include <random>
#include <vector>

#include "platform/room_password.h"
#include "platform/sha256.h"

namespace qx {

TJoinDigest JoinDigest(uint32_t nonce, std::string_view password) {
  const std::string_view used =
      password.substr(0, std::min(password.size(), platform::kRoomPasswordChars));
  std::vector<uint8_t> bytes;
  // Shifts of 0, 8, 16 and 24 put the nonce's low byte first.
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<uint8_t>(nonce >> shift));
  bytes.insert(bytes.end(), used.begin(), used.end());
  return platform::Sha256(bytes);
}

bool SameDigest(std::span<const uint8_t, 32> a, std::span<const uint8_t, 32> b) {
  uint8_t diff = 0;
  // Every byte pair is XORed and ORed in, with no early exit, so the time taken does not show
  // where the digests differ.
  for (size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<uint8_t>(a[i] ^ b[i]);
  return diff == 0;
}

uint32_t DrawNetRandom() {
  // Each thread keeps its own random device.
  static thread_local std::random_device device;
  return device();
}

}  // namespace qx
