/*
 * Checks a record's running totals against each other and names the first relation that fails.
 */
#include "data/record_ranges.h"

#include <cstdint>

namespace qx {

namespace {

TRangeCheck Broken(const char* relation) {
  return {TRangeError::kOutOfRange, relation};
}

}  // namespace

TRangeCheck CheckRecordTotals(const TQXGameRecord& r) {
  const uint32_t* t = r.Totals;
  const int64_t matches = t[kTotalMatches];
  const int64_t wins = t[kTotalWins];
  // Widened to 64 bits so negating the streak and subtracting wins from matches cannot wrap. A
  // negative streak counts losses in a row: matches 10, wins 7, streak -4 is refused since 4 > 3.
  const int64_t streak = GetStreak(r);
  if (wins > matches) {
    return Broken("more wins than matches");
  }
  if (t[kTotalShutouts] > matches) {
    return Broken("more shut-outs than matches");
  }
  if (t[kTotalLongestStreak] > wins) {
    return Broken("a longest streak above the wins");
  }
  if (streak > static_cast<int64_t>(t[kTotalLongestStreak])) {
    return Broken("a streak above the longest streak");
  }
  if (-streak > matches - wins) {
    return Broken("more losses in a row than lost matches");
  }
  return {};
}

}  // namespace qx
