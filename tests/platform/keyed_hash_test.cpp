/*
 * Checks KeyedHash against the published vectors by comparing hex text of each digest. It also
 * checks that two FillSecretRandom calls both report success and produce different bytes.
 */
#include "platform/keyed_hash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/support/hex_text.h"

namespace platform {
namespace {

// Copies each char of the text into one byte, so keys and data are hashed without a terminator.
std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// The HMAC-SHA-256 vectors of RFC 4231 (cases 1, 2 and 6: a short key, a text key, and a key
// longer than the hash's block).
TEST(KeyedHash, StandardVectors) {
  // These sizes and byte values build the short and long keys of the vectors; 131 bytes is more
  // than the hash's block, so that key takes the hash-the-key-first path.
  constexpr std::size_t kShortKeyBytes = 20;
  constexpr std::uint8_t kShortKeyByte = 0x0b;
  constexpr std::size_t kLongKeyBytes = 131;
  constexpr std::uint8_t kLongKeyByte = 0xaa;
  struct Case {
    std::vector<std::uint8_t> key;
    std::string data;
    const char* digest;
  };
  const std::vector<Case> cases = {
      {std::vector<std::uint8_t>(kShortKeyBytes, kShortKeyByte), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {Bytes("Jefe"), "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::vector<std::uint8_t>(kLongKeyBytes, kLongKeyByte),
       "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  // HexText turns the digest into text, so a mismatch prints both digests readably, and the data
  // string names the failing case.
  for (const Case& c : cases)
    EXPECT_EQ(qxtest::HexText(KeyedHash(c.key, Bytes(c.data))), c.digest) << c.data;
}

TEST(KeyedHash, SecretRandomBytesDifferFromOneFillToTheNext) {
  // Both arrays start equal, so the inequality below passes only if the two fills wrote differing
  // bytes.
  std::array<std::uint8_t, kKeyedHashBytes> first{};
  std::array<std::uint8_t, kKeyedHashBytes> second{};
  ASSERT_TRUE(FillSecretRandom(first).ok());
  ASSERT_TRUE(FillSecretRandom(second).ok());
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace platform
