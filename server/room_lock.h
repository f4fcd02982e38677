// A locked room's password as the service keeps it: a random salt and the
// PBKDF2-HMAC-SHA256 of the password under it. The password itself is never
// kept, listed or logged.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/outcome.h"

namespace qxlobby {

inline constexpr std::size_t kSaltBytes = 16;
inline constexpr std::size_t kLockHashBytes = 32;
// Rounds of the hash: a few milliseconds per password, taken under the
// service's one lock, so password work is also rate-limited per address.
inline constexpr int kRoomLockIterations = 10000;

struct TRoomLock {
  std::array<std::uint8_t, kSaltBytes> Salt{};      // random per room
  std::array<std::uint8_t, kLockHashBytes> Hash{};  // PBKDF2 of the password under Salt
};

enum class TRoomLockError { kNone, kNoRandom, kHashFailed };

struct TMadeLock {
  platform::Outcome<TRoomLockError> Result;
  TRoomLock Lock;  // valid when Result.ok()
};

// A fresh salt and the hash of `password` under it.
TMadeLock MakeRoomLock(std::string_view password, int iterations);

// True when `password` hashes to the lock's hash (compared in constant time).
bool OpensRoomLock(const TRoomLock& lock, std::string_view password, int iterations);

}  // namespace qxlobby
