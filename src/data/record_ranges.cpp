#include "data/record_ranges.h"

#include <cstdint>

namespace qx {

std::string RecordTotalsOutOfRange(const TQXGameRecord& r) {
  const uint32_t* t = r.Totals;
  const int64_t matches = t[kTotalMatches];
  const int64_t wins = t[kTotalWins];
  const int64_t streak = GetStreak(r);
  if (wins > matches) {
    return "more wins than matches";
  }
  if (t[kTotalShutouts] > matches) {
    return "more shut-outs than matches";
  }
  if (t[kTotalLongestStreak] > wins) {
    return "a longest streak above the wins";
  }
  if (streak > static_cast<int64_t>(t[kTotalLongestStreak])) {
    return "a streak above the longest streak";
  }
  if (-streak > matches - wins) {
    return "more losses in a row than lost matches";
  }
  return {};
}

}  // namespace qx
