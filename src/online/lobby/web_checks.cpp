#include "online/lobby/web_checks.h"

#include <charconv>
#include <vector>

#include "platform/local_address.h"

namespace qx {

namespace {

constexpr int kIPv4Parts = 4;
constexpr int kPartMax = 255;
constexpr size_t kPartDigits = 3;
constexpr std::string_view kMarker = "@@@";

// One part of a dotted address: 1..3 digits, no leading zero, at most 255.
bool IsAddressPart(std::string_view part) {
  if (part.empty() || part.size() > kPartDigits || (part.size() > 1 && part.front() == '0')) {
    return false;
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  return ec == std::errc() && end == part.data() + part.size() && value <= kPartMax;
}

}  // namespace

bool IsValidIPv4(std::string_view text) {
  int parts = 0;
  for (;;) {
    const size_t dot = text.find('.');
    if (!IsAddressPart(text.substr(0, dot)) || ++parts > kIPv4Parts) {
      return false;
    }
    if (dot == std::string_view::npos) {
      return parts == kIPv4Parts;
    }
    text.remove_prefix(dot + 1);
  }
}

std::string TWebChecks::GetGlobalIP() const {
  if (base_url_.empty()) {
    return {};
  }
  const platform::HttpReply reply = platform::HttpGet(base_url_ + kIpEchoPath, kIpEchoLimits);
  if (!reply.ok() || !IsValidIPv4(reply.body)) {
    return {};
  }
  return reply.body;
}

std::string TWebChecks::GetLocalIP() {
  const std::string address = platform::LocalIPv4();
  return IsValidIPv4(address) ? address : "127.0.0.1";
}

bool TWebChecks::CheckPortOpen(bool tcp, uint16_t port) const {
  if (base_url_.empty()) {
    return false;
  }
  const std::vector<platform::HttpField> form = {{"q", tcp ? "tcp" : "udp"},
                                                 {"port", std::to_string(port)}};
  const platform::HttpReply reply =
      platform::HttpPostForm(base_url_ + kPortCheckPath, form, kPortCheckLimits);
  return reply.ok() && reply.body.find(kMarker) != std::string::npos;
}

}  // namespace qx
