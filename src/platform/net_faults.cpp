#include "platform/net_faults.h"

namespace platform {

NetFaultParse ParseNetFaults(std::string_view text) {
  NetFaultParse parse;
  parse.error = NetFaultError::kEmpty;
  parse.reason = "no faults in: " + std::string(text);
  return parse;
}

NetDropRuleParse ParseNetDropRule(std::string_view text) {
  NetDropRuleParse parse;
  parse.error = NetFaultError::kEmpty;
  parse.reason = "no drop rule in: " + std::string(text);
  return parse;
}

NetFaults::NetFaults(const NetFaultConfig& config) : config_(config), state_(config.seed) {}

void NetFaults::SetClassifier(NetClassifier classifier) {
  const std::lock_guard hold(lock_);
  classifier_ = std::move(classifier);
}

void NetFaults::AddDropRule(const NetDropRule& rule) {
  const std::lock_guard hold(lock_);
  rules_.push_back({rule});
}

NetFaultCounts NetFaults::CountsFor(std::uint32_t kind) const {
  const std::lock_guard hold(lock_);
  const auto found = counts_.find(kind);
  return found == counts_.end() ? NetFaultCounts{} : found->second;
}

NetFaultCounts NetFaults::Totals() const {
  return {};
}

std::map<std::uint32_t, NetFaultCounts> NetFaults::AllCounts() const {
  const std::lock_guard hold(lock_);
  return counts_;
}

std::string NetFaults::CountsLine() const {
  return {};
}

NetFaults::DatagramPlan NetFaults::PlanDatagram(std::span<const std::uint8_t> datagram) {
  DatagramPlan plan;
  plan.delay_ms.assign(1, 0);
  (void)datagram;
  return plan;
}

NetFaults::StreamPlan NetFaults::PlanStream(std::span<const std::uint8_t> message) {
  StreamPlan plan;
  plan.piece_sizes.assign(1, static_cast<std::uint32_t>(message.size()));
  return plan;
}

}  // namespace platform
