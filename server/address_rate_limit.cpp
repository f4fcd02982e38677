/*
 * Counts each address's requests in fixed windows kept in a bounded map; expired windows are swept
 * only when a new address finds the table full.
 */
#include "address_rate_limit.h"

#include <iterator>

namespace qxlobby {

TAddressRateLimit::TAddressRateLimit(int max_per_window, std::int64_t window_ms)
    : max_per_window_(max_per_window), window_ms_(window_ms) {}

bool TAddressRateLimit::Allow(std::string_view address, std::int64_t now_ms) {
  auto found = windows_.find(address);
  if (found == windows_.end()) {
    // The table is full: sweep expired windows once, and refuse the new address if it is still
    // full, so it is never tracked.
    if (windows_.size() >= kMaxTrackedAddresses) {
      DropClosedWindows(now_ms);
      if (windows_.size() >= kMaxTrackedAddresses) {
        return false;
      }
    }
    found = windows_.emplace(std::string(address), TWindow{now_ms, 0}).first;
  }
  TWindow& window = found->second;
  // A clock that went back opens a new window as well.
  if (now_ms - window.StartMs >= window_ms_ || now_ms < window.StartMs) {
    window = TWindow{now_ms, 0};
  }
  // With a limit of 3 and a 1000 ms window, requests at 0, 100 and 200 pass, 300 is refused, and
  // 1000 opens a fresh window and passes.
  if (window.Count >= max_per_window_) {
    return false;
  }
  ++window.Count;
  return true;
}

void TAddressRateLimit::DropClosedWindows(std::int64_t now_ms) {
  for (auto it = windows_.begin(); it != windows_.end();) {
    it = now_ms - it->second.StartMs >= window_ms_ ? windows_.erase(it) : std::next(it);
  }
}

}  // namespace qxlobby
