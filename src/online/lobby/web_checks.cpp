/*
 * Runs the lobby server's HTTP checks and reads the local address. Each check joins base_url_ to a
 * fixed path and sends the request with its own time and size limits. The reply then becomes
 * either an address or a port verdict.
 */
#include "online/lobby/web_checks.h"

#include <vector>

#include "platform/local_address.h"
#include "platform/net_address.h"

namespace qx {

namespace {

constexpr std::string_view kMarker = "@@@";

// What an HTTP failure of the port check means to the player: nothing was asked, nobody
// answered, or the service answered without a verdict.
TPortCheckError PortCheckErrorOf(platform::HttpError error) {
  switch (error) {
    case platform::HttpError::kBadAddress:
      return TPortCheckError::kNotAsked;
    case platform::HttpError::kStatus:
    case platform::HttpError::kTooLong:
      return TPortCheckError::kRefused;
    // Every other HttpError value counts as no answer.
    default:
      return TPortCheckError::kNoAnswer;
  }
}

}  // namespace

bool IsValidIPv4(std::string_view text) {
  return platform::ParseIpv4(text).ok();
}

std::string TWebChecks::GetGlobalIP() const {
  if (base_url_.empty()) {
    return {};
  }
  const platform::HttpReply reply = platform::HttpGet(base_url_ + kIpEchoPath, kIpEchoLimits);
  // A body that is not a plain IPv4 address is dropped, so callers get either an address or an
  // empty string.
  if (!reply.ok() || !IsValidIPv4(reply.body)) {
    return {};
  }
  return reply.body;
}

std::string TWebChecks::GetLocalIP() {
  const std::string address = platform::LocalIPv4();
  // When the platform gives no valid address, the result falls back to loopback.
  return IsValidIPv4(address) ? address : "127.0.0.1";
}

TPortCheckResult TWebChecks::CheckPortOpen(bool tcp, uint16_t port) const {
  if (base_url_.empty()) {
    return {TPortCheckError::kNotAsked, "no lobby server is set"};
  }
  const std::vector<platform::HttpField> form = {{"q", tcp ? "tcp" : "udp"},
                                                 {"port", std::to_string(port)}};
  const platform::HttpReply reply =
      platform::HttpPostForm(base_url_ + kPortCheckPath, form, kPortCheckLimits);
  if (!reply.ok()) {
    return {PortCheckErrorOf(reply.error), "the port check got no verdict: " + reply.reason};
  }
  // The service's verdict is the marker anywhere in the body; a reply without it means the port
  // was not reached.
  if (reply.body.find(kMarker) == std::string::npos) {
    return {TPortCheckError::kClosed, "the service could not reach the port"};
  }
  return {};
}

}  // namespace qx
