/*
 * Wraps OpenSSL's generator and constant-time comparison for secrets, and turns bytes into hex
 * text.
 */
#include "secure_random.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <limits>

namespace qxlobby {

platform::Outcome<TRandomError> FillRandom(std::span<std::uint8_t> bytes) {
  // RAND_bytes takes an int length, so a span too large for it is refused before any cast.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
      RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    return {TRandomError::kUnavailable, "the random generator is not available"};
  }
  return {};
}

std::string HexText(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  constexpr unsigned kNibbleBits = 4;
  constexpr unsigned kNibbleMask = 0x0F;
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    // High nibble first: the byte 0x3A gives "3a".
    text.push_back(kDigits[byte >> kNibbleBits]);
    text.push_back(kDigits[byte & kNibbleMask]);
  }
  return text;
}

}  // namespace qxlobby

namespace qxlobby {

bool SameSecret(std::string_view a, std::string_view b) {
  // Texts of different lengths return false at once; only equal-length contents are compared in
  // constant time.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace qxlobby
