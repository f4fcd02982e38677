/*
 * Checks Sha256 against known digests, comparing each result as lowercase hex text.
 */
#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/support/hex_text.h"

namespace platform {
namespace {

TEST(Sha256, StandardVectors) {
  struct Case {
    std::string input;
    const char* digest;
  };
  // These are the empty input, a one-block input, and a 56-byte input whose padding has to spill
  // into a second block.
  const std::vector<Case> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const Case& c : cases) {
    // The input is hashed as bytes taken one char at a time.
    const std::vector<std::uint8_t> bytes(c.input.begin(), c.input.end());
    EXPECT_EQ(qxtest::HexText(Sha256(bytes)), c.digest) << c.input;
  }
}

}  // namespace
}  // namespace platform
