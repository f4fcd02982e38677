#include "connection_table.h"

namespace qxlobby {

TConnectionTable::TConnectionTable(std::size_t max_per_address, std::size_t max_total)
    : max_per_address_(max_per_address), max_total_(max_total) {}

bool TConnectionTable::Admit(std::string_view address) {
  const std::lock_guard<std::mutex> hold(mutex_);
  if (total_ >= max_total_) {
    return false;
  }
  auto found = open_.find(address);
  if (found == open_.end()) {
    found = open_.emplace(std::string(address), 0).first;
  }
  if (found->second >= max_per_address_) {
    return false;
  }
  ++found->second;
  ++total_;
  return true;
}

void TConnectionTable::Release(std::string_view address) {
  const std::lock_guard<std::mutex> hold(mutex_);
  const auto found = open_.find(address);
  if (found == open_.end()) {
    return;
  }
  --total_;
  if (--found->second == 0) {
    open_.erase(found);  // the table holds only addresses with open connections
  }
}

}  // namespace qxlobby
