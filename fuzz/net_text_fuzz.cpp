// The texts that set up the network: a typed or received address
// ("a.b.c.d[:port]"), a fault setting and a drop rule. The first byte picks the
// reader, the rest is the text. A refused text has a reason; an accepted
// address prints back as the very text it came from; an accepted fault
// setting stays in its ranges and cuts messages into pieces that add up.
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <span>
#include <string_view>
#include <vector>

#include "platform/net_address.h"
#include "platform/net_faults.h"

namespace {

constexpr std::uint16_t kDefaultPort = 50000;

void CheckAddress(std::string_view text) {
  const platform::NetAddressParse parse = platform::ParseNetAddress(text, kDefaultPort);
  if (!parse.ok()) {
    if (parse.reason.empty()) {
      std::abort();
    }
    return;
  }
  const bool has_port = text.find(':') != std::string_view::npos;
  const std::string printed = has_port ? parse.address.ToString() : parse.address.IpText();
  if (printed != text || (!has_port && parse.address.port != kDefaultPort)) {
    std::abort();
  }
  const platform::NetAddressParse ip = platform::ParseIpv4(text);
  if (ip.ok() == has_port) {
    std::abort();
  }
}

void CheckFaults(std::string_view text, std::span<const std::uint8_t> traffic) {
  const platform::NetFaultParse parse = platform::ParseNetFaults(text);
  if (!parse.ok()) {
    if (parse.reason.empty()) {
      std::abort();
    }
    return;
  }
  const platform::NetFaultConfig& config = parse.config;
  if (config.loss_ppm > platform::kNetFaultPpmOne || config.dup_ppm > platform::kNetFaultPpmOne ||
      config.reorder_ppm > platform::kNetFaultPpmOne ||
      config.stall_ppm > platform::kNetFaultPpmOne || config.delay_ms > platform::kNetFaultMaxMs ||
      config.jitter_ms > platform::kNetFaultMaxMs) {
    std::abort();
  }
  platform::NetFaults faults(config);
  for (std::size_t size = 0; size <= traffic.size(); size += 1 + size) {
    const auto message = traffic.first(size);
    const platform::NetFaults::StreamPlan stream = faults.PlanStream(message);
    const std::size_t covered =
        std::accumulate(stream.piece_sizes.begin(), stream.piece_sizes.end(), std::size_t{0});
    if (covered != size) {
      std::abort();
    }
    const platform::NetFaults::DatagramPlan datagram = faults.PlanDatagram(message);
    if (!datagram.drop && datagram.delay_ms.size() != datagram.copies) {
      std::abort();
    }
  }
}

void CheckDropRule(std::string_view text) {
  const platform::NetDropRuleParse parse = platform::ParseNetDropRule(text);
  if (parse.ok() ? parse.rule.nth == 0 : parse.reason.empty()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
  constexpr int kReaders = 3;
  switch (data[0] % kReaders) {
    case 0:
      CheckAddress(text);
      break;
    case 1:
      CheckFaults(text, rest);
      break;
    default:
      CheckDropRule(text);
      break;
  }
  return 0;
}
