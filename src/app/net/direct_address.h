// The address a player types to join a room directly: four decimal numbers
// 0..255 separated by dots, optionally followed by ":" and a port 1..65535
// (without one the room's own port). Nothing else is accepted: no spaces, no
// signs, no leading zeros beyond a lone "0", no host names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net_address.h"

namespace qx {

inline constexpr uint16_t kRoomPort = 50000;  // the port a room listens on

struct TDirectAddress {
  std::array<uint8_t, 4> Ip{};
  uint16_t Port = kRoomPort;
};

// The sockets' reading of the text, with its refusal (platform::NetAddressError).
struct TDirectAddressParse : platform::Outcome<platform::NetAddressError> {
  TDirectAddress Address;  // valid only when ok()
};
TDirectAddressParse ParseDirectAddress(std::string_view text);

// The address page's prefill: the clipboard's text without the spaces around it when it is an
// address, else the own machine's loopback address.
std::string DirectAddressPrefill(std::string_view clipboard);

}  // namespace qx
