#include "platform/keyed_hash.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace platform {

KeyedHashDigest KeyedHash(std::span<const std::uint8_t> key, std::span<const std::uint8_t> bytes) {
  KeyedHashDigest digest{};
  unsigned int length = 0;
  // The one-shot form keeps no state between calls, so any thread may call it.
  if (key.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), bytes.data(), bytes.size(),
           digest.data(), &length) == nullptr ||
      length != digest.size()) {
    // A keyed hash of bytes in memory fails only when libcrypto itself is broken; every
    // check made with it would then be meaningless, so stop at once, as Sha256 does.
    std::fputs("HMAC-SHA-256 failed: libcrypto cannot hash\n", stderr);
    std::abort();
  }
  return digest;
}

Outcome<RandomError> FillSecretRandom(std::span<std::uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    return {RandomError::kUnavailable, "the system's random generator is not available"};
  }
  return {};
}

}  // namespace platform
