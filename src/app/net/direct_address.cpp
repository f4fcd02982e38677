/*
 * Reads a typed direct-join address with the platform's address parser, using the room port as the
 * default. Also builds the address page's prefill from clipboard text.
 */
#include "app/net/direct_address.h"

namespace qx {

namespace {

constexpr char kLoopback[] = "127.0.0.1";
constexpr std::string_view kSpaces = " \t\r\n";
constexpr int kIpBytes = 4;
constexpr int kBitsPerByte = 8;

}  // namespace

TDirectAddressParse ParseDirectAddress(std::string_view text) {
  // The sockets' own reading of an address, so the page accepts exactly what a join can use.
  const platform::NetAddressParse parsed = platform::ParseNetAddress(text, kRoomPort);
  TDirectAddressParse out;
  if (!parsed.ok()) {
    out.error = parsed.error;
    out.reason = parsed.reason;
    return out;
  }
  // The parser's ip holds the first number in its top byte, so 0x7F000001 becomes Ip {127, 0, 0,
  // 1}.
  for (int i = 0; i < kIpBytes; ++i) {
    out.Address.Ip[static_cast<size_t>(i)] =
        static_cast<uint8_t>(parsed.address.ip >> ((kIpBytes - 1 - i) * kBitsPerByte));
  }
  out.Address.Port = parsed.address.port;
  return out;
}

std::string DirectAddressPrefill(std::string_view clipboard) {
  const size_t first = clipboard.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) {
    return kLoopback;
  }
  // Trims spaces, tabs and line breaks from both ends; text that is still not a valid address
  // after trimming gives the loopback address instead.
  const std::string_view trimmed =
      clipboard.substr(first, clipboard.find_last_not_of(kSpaces) - first + 1);
  return ParseDirectAddress(trimmed).ok() ? std::string(trimmed) : std::string(kLoopback);
}

}  // namespace qx
