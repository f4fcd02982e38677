/*
 * Validates a loaded special-shot table and turns ability bytes into special numbers.
 * CheckShotTable checks the record count first, then each record in order, and returns the first
 * failure as a TRangeCheck with a message built by Bad. A default-constructed TRangeCheck means
 * every record passed.
 */
#include "match/shot_rec.h"

#include <cstdlib>
#include <string>

namespace qx {

namespace {

TRangeCheck Bad(int special, const char* what) {
  return {TRangeError::kOutOfRange, "special shot " + std::to_string(special) + ": " + what};
}

}  // namespace

TRangeCheck CheckShotTable(std::span<const TQXShotRec> table) {
  if (table.size() != static_cast<size_t>(kShotRecCount)) {
    return {TRangeError::kWrongCount,
            "special-shot table has " + std::to_string(table.size()) + " records"};
  }
  for (int s = 0; s < kShotRecCount; ++s) {
    const TQXShotRec& r = table[s];
    if (r.Sound < 0 || r.Sound > kShotSoundMax) {
      return Bad(s, "sound number out of range");
    }
    for (const TShotDivisorParam& d : kShotDivisorParams) {
      if (d.Special == s && r.Param[d.Param] <= 0) {
        return Bad(s, "pattern divisor parameter not positive");
      }
    }
    if (s == kShotClimbSpecial &&
        std::abs(static_cast<int64_t>(r.Param[kShotClimbParam])) >= kShotMaxClimbAngle) {
      return Bad(s, "climb angle too steep");
    }
  }
  return {};
}

int SpecialFromAbilityByte(uint8_t b) {
  // Example: byte 2 gives special 0 and byte 22 gives 20; bytes 0, 1 and anything from 23 up give
  // -1.
  if (b < 2 || b > kShotRecCount + 1) {
    return -1;
  }
  return b - 2;
}

}  // namespace qx
