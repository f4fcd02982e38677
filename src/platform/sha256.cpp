#include "platform/sha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, 32> digest{};
  unsigned int length = 0;
  // EVP_Digest is one-shot and keeps no state between calls, so any thread may call it.
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size()) {
    // A one-shot digest of bytes in memory fails only when libcrypto itself is
    // broken; every archive check would then be meaningless, so stop at once.
    std::fputs("SHA-256 failed: libcrypto cannot hash\n", stderr);
    std::abort();
  }
  return digest;
}

}  // namespace platform
