// The web checks before online play, on the lobby server: the address the
// world sees (the IP echo), whether a port of the own room can be reached
// from outside (the port check), and the own address on the local network.
// An address that cannot be had is an empty one; a port check tells a port
// that is closed from a check that could not be made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/http_client.h"
#include "platform/outcome.h"

namespace qx {

// Why a port check found no open port.
enum class TPortCheckError : uint8_t {
  kNone = 0,  // open: the service reached the port over TCP, or sent its probe there
  kClosed,    // the service answered: the port did not take its connection or probe
  kNotAsked,  // nothing was sent: no lobby server is set, or its address is not one to ask
  kNoAnswer,  // the lobby server could not be reached, or did not answer in time
  kRefused,   // the lobby server answered without a verdict (an error status: over its rate)
};
using TPortCheckResult = platform::Outcome<TPortCheckError>;
// A port no check has been asked about.
inline const TPortCheckResult kPortNotChecked{TPortCheckError::kNotAsked, "not checked"};

class TWebChecks {
 public:
  static constexpr char kIpEchoPath[] = "/getip.php";
  static constexpr char kPortCheckPath[] = "/pscan2.php";
  static constexpr platform::HttpLimits kIpEchoLimits = {
      .connect_ms = 3000, .total_ms = 5000, .max_bytes = 64};
  // Longer than the service's own connect attempt to the port.
  static constexpr platform::HttpLimits kPortCheckLimits = {
      .connect_ms = 3000, .total_ms = 8000, .max_bytes = 4096};

  // base_url: the lobby server ("" when none is set: every check fails unsent).
  explicit TWebChecks(std::string base_url) : base_url_(std::move(base_url)) {}

  // The global address as the IP echo gives it; empty on any failure or a body
  // that is not an IPv4 address.
  std::string GetGlobalIP() const;
  // The local address ("127.0.0.1" when none).
  static std::string GetLocalIP();
  // Whether the service reached the port over TCP (tcp) or, for UDP, accepted to send its
  // probe datagram there; a check that could not be made says why.
  TPortCheckResult CheckPortOpen(bool tcp, uint16_t port) const;

 private:
  const std::string base_url_;
};

// Four decimal numbers 0..255 joined by dots, without leading zeros or spaces.
bool IsValidIPv4(std::string_view text);

}  // namespace qx
