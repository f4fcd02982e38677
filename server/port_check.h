// The port check: whether a player's room port can be reached from outside.
// It always aims at the request's own source address, at a port of the room
// range only, so the service cannot be used to probe anyone else.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "lobby_form.h"
#include "platform/outcome.h"

namespace qxlobby {

inline constexpr std::int64_t kFirstRoomPort = 50000;
inline constexpr std::int64_t kLastRoomPort = 51000;
// Well inside the game's own time-out for the whole check (8 s).
inline constexpr std::chrono::milliseconds kTcpCheckTimeout{2000};
inline constexpr int kPortChecksPerWindow = 8;  // per source address
inline constexpr std::int64_t kPortCheckWindowMs = 60'000;

enum class TPortProtocol { kTcp, kUdp };

struct TPortCheckRequest {
  TPortProtocol Protocol = TPortProtocol::kTcp;
  std::uint16_t Port = 0;
};

enum class TPortCheckError { kNone, kBadProtocol, kBadPort };

struct TParsedPortCheck {
  platform::Outcome<TPortCheckError> Result;
  TPortCheckRequest Request;  // valid when Result.ok()
};

// Reads q ("tcp" or "udp") and port (50000..51000) from the form.
TParsedPortCheck ParsePortCheck(const TLobbyForm& form);

// The peer's address as dotted IPv4 text: an IPv4-mapped IPv6 address loses
// its prefix; any other text is returned as it is.
std::string PeerAddressText(std::string_view remote_addr);

// Sends the probe datagram (the 12-byte peer message header of kind 11) to
// ipv4:port; false when it could not be sent.
bool SendUdpProbe(std::string_view ipv4, std::uint16_t port);

}  // namespace qxlobby
