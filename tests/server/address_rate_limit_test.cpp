// Costly work per source address: counted in fixed windows, addresses apart.
#include "address_rate_limit.h"

#include <gtest/gtest.h>

#include <string>

namespace qxlobby {
namespace {

constexpr int kPerWindow = 3;
constexpr std::int64_t kWindowMs = 1000;
constexpr std::int64_t kStartMs = 5000;

// Three calls at 5000 use up the window that opened there; at 5999 that window is still open and
// refuses, and at 6000 it has closed, so the count starts over.
TEST(AddressRateLimit, RefusesOverTheLimitUntilTheWindowCloses) {
  TAddressRateLimit limit(kPerWindow, kWindowMs);
  for (int i = 0; i < kPerWindow; ++i) {
    EXPECT_TRUE(limit.Allow("192.0.2.1", kStartMs));
  }
  EXPECT_FALSE(limit.Allow("192.0.2.1", kStartMs + kWindowMs - 1));
  EXPECT_TRUE(limit.Allow("192.0.2.2", kStartMs)) << "another address counts apart";
  EXPECT_TRUE(limit.Allow("192.0.2.1", kStartMs + kWindowMs));
}

TEST(AddressRateLimit, ClockGoingBackOpensANewWindow) {
  TAddressRateLimit limit(1, kWindowMs);
  EXPECT_TRUE(limit.Allow("192.0.2.1", kStartMs));
  EXPECT_FALSE(limit.Allow("192.0.2.1", kStartMs));
  // 4000 lies before the window that opened at 5000, so the limit opens a new window there instead
  // of refusing.
  EXPECT_TRUE(limit.Allow("192.0.2.1", kStartMs - kWindowMs));
}

TEST(AddressRateLimit, FullTableRefusesNewAddressesUntilWindowsClose) {
  TAddressRateLimit limit(1, kWindowMs);
  // Each distinct address uses its one allowed call, which leaves the table of tracked addresses
  // full.
  for (std::size_t i = 0; i < kMaxTrackedAddresses; ++i) {
    ASSERT_TRUE(limit.Allow("a" + std::to_string(i), kStartMs));
  }
  EXPECT_FALSE(limit.Allow("newcomer", kStartMs));
  EXPECT_TRUE(limit.Allow("newcomer", kStartMs + kWindowMs));
}

}  // namespace
}  // namespace qxlobby
