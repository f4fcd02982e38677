/*
 * Tests ParseNetAddress, which reads dotted-decimal IPv4 with an optional port after a colon and
 * falls back to a given default port. ParseIpv4 and ParsePort are also tested alone, along with
 * NetAddress printing and ordering. Each failure carries an error kind and a non-empty reason, and
 * each success an empty reason. The bad cases show that only plain decimal is read: no signs,
 * spaces, leading zeros or host names, four parts, each part up to 255, and ports from 1 to 65535.
 */
#include "platform/net_address.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Any text without a port gets this default.
constexpr std::uint16_t kDefaultPort = 50000;
constexpr std::uint16_t kOtherPort = 50123;
constexpr std::uint16_t kHighestPort = 65535;
constexpr std::uint32_t kPrivateIp = 0xC0A80A02;  // 192.168.10.2
// All bits set, the highest address, accepted like any other.
constexpr std::uint32_t kBroadcastIp = 0xFFFFFFFF;

struct GoodCase {
  const char* text;
  NetAddress expected;
};

TEST(NetAddress, ReadsAddressesWithAndWithoutPort) {
  const GoodCase cases[] = {
      {"127.0.0.1", {kLoopbackIp, kDefaultPort}},
      {"192.168.10.2:50123", {kPrivateIp, kOtherPort}},
      {"0.0.0.0", {kAnyIp, kDefaultPort}},
      {"255.255.255.255:65535", {kBroadcastIp, kHighestPort}},
  };
  for (const GoodCase& c : cases) {
    const NetAddressParse parse = ParseNetAddress(c.text, kDefaultPort);
    ASSERT_TRUE(parse.ok()) << c.text << ": " << parse.reason;
    EXPECT_EQ(parse.address, c.expected) << c.text;
    EXPECT_TRUE(parse.reason.empty());
  }
}

struct BadCase {
  const char* text;
  NetAddressError expected;
};

TEST(NetAddress, RefusesAnythingElseWithAReason) {
  // The part that fails picks the error: the text before the colon gives kBadIp and the text after
  // it kBadPort. Leading zeros such as 01 and 050 are refused. 4294967296 overflows 32 bits and is
  // refused as kBadIp rather than wrapping. The 500000 case gives kTooLong, so the length check
  // comes before the port is read.
  const BadCase cases[] = {
      {"", NetAddressError::kBadIp},
      {"1.2.3", NetAddressError::kBadIp},
      {"1.2.3.4.5", NetAddressError::kBadIp},
      {"1.2.3.", NetAddressError::kBadIp},
      {".1.2.3", NetAddressError::kBadIp},
      {"1..2.3", NetAddressError::kBadIp},
      {"256.1.1.1", NetAddressError::kBadIp},
      {"01.2.3.4", NetAddressError::kBadIp},
      {"+1.2.3.4", NetAddressError::kBadIp},
      {"-1.2.3.4", NetAddressError::kBadIp},
      {" 1.2.3.4", NetAddressError::kBadIp},
      {"1.2.3.4 ", NetAddressError::kBadIp},
      {"a.b.c.d", NetAddressError::kBadIp},
      {"localhost", NetAddressError::kBadIp},
      {"1.2.3.4:", NetAddressError::kBadPort},
      {"1.2.3.4:0", NetAddressError::kBadPort},
      {"1.2.3.4:65536", NetAddressError::kBadPort},
      {"1.2.3.4:050", NetAddressError::kBadPort},
      {"1.2.3.4:+50", NetAddressError::kBadPort},
      {"1.2.3.4:5:6", NetAddressError::kBadPort},
      {"1.2.3.4:port", NetAddressError::kBadPort},
      {"100.100.100.100:500000", NetAddressError::kTooLong},
      {"4294967296.1.1.1", NetAddressError::kBadIp},
  };
  for (const BadCase& c : cases) {
    const NetAddressParse parse = ParseNetAddress(c.text, kDefaultPort);
    EXPECT_EQ(parse.error, c.expected) << "\"" << c.text << "\"";
    EXPECT_FALSE(parse.reason.empty()) << c.text;
  }
}

TEST(NetAddress, Ipv4AloneTakesNoPort) {
  EXPECT_TRUE(ParseIpv4("10.0.0.1").ok());
  // With no port read, the address's port is 0.
  EXPECT_EQ(ParseIpv4("10.0.0.1").address.port, 0);
  // A port suffix makes the whole text a bad address here.
  EXPECT_EQ(ParseIpv4("10.0.0.1:50000").error, NetAddressError::kBadIp);
}

TEST(NetAddress, PortAloneIsOneTo65535) {
  constexpr std::uint16_t kLowestPort = 1;
  EXPECT_EQ(ParsePort("1").address.port, kLowestPort);
  EXPECT_EQ(ParsePort("50123").address.port, kOtherPort);
  EXPECT_EQ(ParsePort("65535").address.port, kHighestPort);
  // The standalone port follows the same rules as the port after a colon, including no leading
  // zeros, signs or spaces.
  for (const char* bad : {"", "0", "65536", "050", "+50", "-1", " 50", "50 ", "5:6", "port"}) {
    EXPECT_EQ(ParsePort(bad).error, NetAddressError::kBadPort) << bad;
  }
}

TEST(NetAddress, PrintsWhatItReads) {
  const NetAddress address{kPrivateIp, kOtherPort};
  EXPECT_EQ(address.IpText(), "192.168.10.2");
  EXPECT_EQ(address.ToString(), "192.168.10.2:50123");
  // Parsing ToString's output gives back the same address, port included.
  EXPECT_EQ(ParseNetAddress(address.ToString(), kDefaultPort).address, address);
}

TEST(NetAddress, OrdersByIpThenPort) {
  // The IP is compared first, so loopback with the highest port still sorts below the private
  // address.
  EXPECT_LT((NetAddress{kLoopbackIp, kHighestPort}), (NetAddress{kPrivateIp, kDefaultPort}));
  EXPECT_LT((NetAddress{kLoopbackIp, kDefaultPort}), (NetAddress{kLoopbackIp, kOtherPort}));
}

}  // namespace
}  // namespace platform
