// An IPv4 address and port as the game's sockets use them, and the strict
// reading of the address texts a player types or a peer sends
// ("a.b.c.d" and "a.b.c.d:port").
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/outcome.h"

namespace platform {

// 127.0.0.1, where tests and a single machine's peers meet.
inline constexpr std::uint32_t kLoopbackIp = 0x7F000001u;
// 0.0.0.0: bind on every interface.
inline constexpr std::uint32_t kAnyIp = 0;
// The longest address text with its port: "255.255.255.255:65535".
inline constexpr std::size_t kMaxNetAddressText = 21;

// A value type: compared, copied and used as a map key freely.
struct NetAddress {
  std::uint32_t ip = kAnyIp;  // a.b.c.d as (a << 24) | (b << 16) | (c << 8) | d
  std::uint16_t port = 0;     // 0: any port when binding

  auto operator<=>(const NetAddress&) const = default;

  // "a.b.c.d", as the member table stores a peer's address.
  std::string IpText() const;
  // "a.b.c.d:port", as the room log names an address.
  std::string ToString() const;
};

enum class NetAddressError {
  kNone,
  kTooLong,  // more than kMaxNetAddressText characters
  kBadIp,    // not four decimal numbers 0-255 without sign, spaces or leading zeros
  kBadPort,  // not a decimal number 1-65535 without sign, spaces or leading zeros
};

struct NetAddressParse : Outcome<NetAddressError> {
  NetAddress address;  // valid only when ok()
};

// Reads a port "1".."65535" alone (kBadPort for any other text); the ip of the result is 0.
NetAddressParse ParsePort(std::string_view text);
// Reads "a.b.c.d" alone; the port of the result is 0.
NetAddressParse ParseIpv4(std::string_view text);
// Reads "a.b.c.d" (taking default_port) or "a.b.c.d:port".
NetAddressParse ParseNetAddress(std::string_view text, std::uint16_t default_port);
// The IPv4 address of a host name or of "a.b.c.d" (the system's resolver; it may wait for
// it); kBadIp when the name has no IPv4 address.
NetAddressParse ResolveIpv4(std::string_view host);

}  // namespace platform
