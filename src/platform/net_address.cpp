#include "platform/net_address.h"

namespace platform {

std::string NetAddress::IpText() const {
  return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." +
         std::to_string((ip >> 8) & 0xFF) + "." + std::to_string(ip & 0xFF);
}

std::string NetAddress::ToString() const {
  return IpText() + ":" + std::to_string(port);
}

NetAddressParse ParseIpv4(std::string_view text) {
  NetAddressParse parse;
  parse.error = NetAddressError::kBadIp;
  parse.reason = "not an address: " + std::string(text);
  return parse;
}

NetAddressParse ParseNetAddress(std::string_view text, std::uint16_t default_port) {
  (void)default_port;
  return ParseIpv4(text);
}

}  // namespace platform
