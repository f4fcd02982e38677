// How often one source address may ask for costly work (port checks, password
// hashes): at most a number of requests in each fixed window of time. The
// table of addresses is bounded; when it is full of live windows a new
// address is refused rather than let the table grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace qxlobby {

inline constexpr std::size_t kMaxTrackedAddresses = 4096;

class TAddressRateLimit {
 public:
  TAddressRateLimit(int max_per_window, std::int64_t window_ms);
  // Counts one request of `address` at `now_ms`; false when it is over the limit.
  bool Allow(std::string_view address, std::int64_t now_ms);

 private:
  struct TWindow {
    std::int64_t StartMs = 0;  // when this address's window opened
    int Count = 0;             // requests counted in it
  };
  void DropClosedWindows(std::int64_t now_ms);

  const int max_per_window_;
  const std::int64_t window_ms_;
  std::map<std::string, TWindow, std::less<>> windows_;
};

}  // namespace qxlobby
