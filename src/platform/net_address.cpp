/*
 * Turns the address texts described in net_address.h into NetAddress values and back. ReadDecimal
 * is the one strict number reader under both ParseIpv4 and ParsePort. ParseNetAddress splits the
 * text at the first colon and hands each side to them, and ResolveIpv4 tries ParseIpv4 before it
 * asks the system resolver. Every failure goes through Failed, which leaves the address at its
 * defaults and fills in only the error and a reason quoting the text.
 */
#include "platform/net_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "platform/quoted_text.h"

namespace platform {
namespace {

constexpr std::size_t kIpParts = 4;
constexpr unsigned kMaxIpPart = 255;
constexpr unsigned kMaxPort = std::numeric_limits<std::uint16_t>::max();
constexpr std::size_t kMaxDecimalDigits = 5;  // enough for a port; more is out of range anyway

// A decimal number with no sign, spaces or leading zeros, at most `max`;
// nothing when the text is anything else.
std::optional<unsigned> ReadDecimal(std::string_view text, unsigned max) {
  // The length cap comes before the loop, so value * 10 cannot wrap: five digits stay below
  // 100000. A lone "0" passes, while "00" and "07" fail.
  if (text.empty() || text.size() > kMaxDecimalDigits || (text.size() > 1 && text[0] == '0')) {
    return std::nullopt;
  }
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > max) {
    return std::nullopt;
  }
  return value;
}

NetAddressParse Failed(NetAddressError error, std::string reason) {
  NetAddressParse parse;
  parse.error = error;
  parse.reason = std::move(reason);
  return parse;
}

}  // namespace

std::string NetAddress::IpText() const {
  return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." +
         std::to_string((ip >> 8) & 0xFF) + "." + std::to_string(ip & 0xFF);
}

std::string NetAddress::ToString() const {
  return IpText() + ":" + std::to_string(port);
}

NetAddressParse ParsePort(std::string_view text) {
  constexpr unsigned kMinPort = 1;
  const auto port = ReadDecimal(text, kMaxPort);
  // ReadDecimal accepts "0", so the lower bound is checked here.
  if (!port || *port < kMinPort) {
    return Failed(NetAddressError::kBadPort, "not a port 1-65535: " + QuotedText(text));
  }
  NetAddressParse parse;
  parse.address.port = static_cast<std::uint16_t>(*port);
  return parse;
}

NetAddressParse ParseIpv4(std::string_view text) {
  // Checked here as well as in ParseNetAddress because ResolveIpv4 calls this directly.
  if (text.size() > kMaxNetAddressText) {
    return Failed(NetAddressError::kTooLong, "address too long: " + QuotedText(text));
  }
  std::uint32_t ip = 0;
  std::string_view rest = text;
  for (std::size_t part = 0; part < kIpParts; ++part) {
    const std::size_t dot = rest.find('.');
    const bool last = part + 1 == kIpParts;
    // Each of the first three parts must end at a dot and the last must have none. "1.2.3" fails
    // at its third part, which has no dot, and "1.2.3.4.5" fails at its fourth, which has one.
    if (last != (dot == std::string_view::npos)) {
      return Failed(NetAddressError::kBadIp, "not four numbers a.b.c.d: " + QuotedText(text));
    }
    const auto value = ReadDecimal(rest.substr(0, dot), kMaxIpPart);
    if (!value) {
      return Failed(NetAddressError::kBadIp, "not an address part 0-255: " + QuotedText(text));
    }
    ip = (ip << 8) | *value;
    rest = last ? std::string_view{} : rest.substr(dot + 1);
  }
  NetAddressParse parse;
  parse.address.ip = ip;
  return parse;
}

NetAddressParse ParseNetAddress(std::string_view text, std::uint16_t default_port) {
  if (text.size() > kMaxNetAddressText) {
    return Failed(NetAddressError::kTooLong, "address too long: " + QuotedText(text));
  }
  const std::size_t colon = text.find(':');
  // With no colon, substr(0, npos) is the whole text. A second colon stays on the port side and
  // makes ParsePort fail.
  NetAddressParse parse = ParseIpv4(text.substr(0, colon));
  if (!parse.ok()) {
    return parse;
  }
  if (colon == std::string_view::npos) {
    parse.address.port = default_port;
    return parse;
  }
  const NetAddressParse port = ParsePort(text.substr(colon + 1));
  if (!port.ok()) {
    // The reason quotes the whole text, not just the port side.
    return Failed(NetAddressError::kBadPort, "not a port 1-65535: " + QuotedText(text));
  }
  parse.address.port = port.address.port;
  return parse;
}

NetAddressParse ResolveIpv4(std::string_view host) {
  if (NetAddressParse literal = ParseIpv4(host); literal.ok()) {
    return literal;
  }
  // The result starts as the failure, so each early return below reports kBadIp.
  NetAddressParse result;
  result.error = NetAddressError::kBadIp;
  result.reason = "no IPv4 address for " + std::string(host);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // getaddrinfo needs a NUL-terminated string, hence the copy. An empty host is refused before the
  // call.
  if (host.empty() || ::getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found) != 0) {
    return result;
  }
  // From here on, the list is freed on every return.
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(found, &::freeaddrinfo);
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    // The first entry that is IPv4 and large enough to read as sockaddr_in wins. Its address is
    // returned in host byte order, like ParseIpv4's, and the port is left at 0.
    if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
      result.error = NetAddressError::kNone;
      result.reason.clear();
      result.address.ip = ntohl(in->sin_addr.s_addr);
      return result;
    }
  }
  return result;
}

}  // namespace platform
