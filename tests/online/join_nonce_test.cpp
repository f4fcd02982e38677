// The nonces of a room's join answers on a clock the test moves: the entry's digest made with
// an answer is taken in its slice and the next and not after, only for the address, port and
// password it was made for, and only in the room that answered.
#include "online/transport/join_nonce.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/transport/join_password.h"

namespace qx {
namespace {

constexpr int64_t kTicksPerMs = 1000;
constexpr platform::NetAddress kJoiner{0x7F000002u, 50123};
constexpr char kPassword[] = "kagi77";

int64_t Ms(int64_t ms) {
  return ms * kTicksPerMs;
}

class JoinNonceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(nonces_.Renew().ok()); }
  // The slice in which the host takes the digest of the answer `nonce` for `password`, sent
  // from `ip` naming `port`.
  std::optional<int64_t> Taken(uint32_t nonce, uint32_t ip, uint32_t port,
                               const std::string& password) const {
    return nonces_.SliceOfDigest(ip, port, JoinDigest(nonce, password), password_);
  }

  platform::ManualClock clock_{Ms(1000)};
  TJoinNonces nonces_{clock_};
  std::string password_ = kPassword;
};

TEST_F(JoinNonceTest, AnAnswerIsTakenInItsSliceAndTheNextAndNotAfter) {
  const uint32_t nonce = nonces_.Answer(kJoiner);
  const auto slice = Taken(nonce, kJoiner.ip, kJoiner.port, kPassword);
  ASSERT_TRUE(slice.has_value());
  EXPECT_EQ(nonces_.Answer(kJoiner), nonce) << "asked again in the same slice";
  clock_.Advance(Ms(TJoinNonces::kSliceMs));
  EXPECT_EQ(Taken(nonce, kJoiner.ip, kJoiner.port, kPassword), slice);
  EXPECT_NE(nonces_.Answer(kJoiner), nonce) << "a new slice, a new answer";
  clock_.Advance(Ms(TJoinNonces::kSliceMs));
  EXPECT_FALSE(Taken(nonce, kJoiner.ip, kJoiner.port, kPassword).has_value());
}

TEST_F(JoinNonceTest, AnAnswerIsTakenOnlyForWhatItWasMadeFor) {
  struct TCase {
    const char* What;
    uint32_t Ip;
    uint32_t Port;
    const char* Password;
  };
  const uint32_t nonce = nonces_.Answer(kJoiner);
  const TCase cases[] = {
      {"another address", kJoiner.ip + 1, kJoiner.port, kPassword},
      {"another port", kJoiner.ip, kJoiner.port + 1U, kPassword},
      {"another password", kJoiner.ip, kJoiner.port, "akanai"},
      {"no password", kJoiner.ip, kJoiner.port, ""},
  };
  for (const TCase& c : cases)
    EXPECT_FALSE(Taken(nonce, c.Ip, c.Port, c.Password).has_value()) << c.What;
  EXPECT_FALSE(Taken(nonce + 1, kJoiner.ip, kJoiner.port, kPassword).has_value())
      << "a guessed nonce";
  ASSERT_TRUE(nonces_.Renew().ok());
  EXPECT_FALSE(Taken(nonce, kJoiner.ip, kJoiner.port, kPassword).has_value())
      << "the answer of the room before";
}

}  // namespace
}  // namespace qx
