#include "match/shot_rec.h"

#include <cstdlib>

namespace qx {

namespace {

// Parameters the flight patterns divide by or take remainders by, per special.
struct DivisorParam {
  int special;
  int param;
};
constexpr DivisorParam kDivisorParams[] = {
    {9, 5},   // gliding dive: f div S(P5)
    {10, 3},  // boomerang: braking step
    {11, 0},  // stop-and-go: quarter period
    {13, 0},  // vertical weave: half period
    {14, 0},  // depth weave: half period
    {16, 0},  // circling: quarter period
    {19, 2},  // depth weave: half period
};

// Special 10 climbs by tan(P1) x distance; angles near 90 degrees would overflow.
constexpr int kSp10MaxAngle = 80;

std::string Bad(int special, const char* what) {
  return "special shot " + std::to_string(special) + ": " + what;
}

}  // namespace

std::string CheckShotTable(std::span<const TQXShotRec> table) {
  if (table.size() != static_cast<size_t>(kShotRecCount)) {
    return "special-shot table has " + std::to_string(table.size()) + " records";
  }
  for (int s = 0; s < kShotRecCount; ++s) {
    const TQXShotRec& r = table[s];
    if (r.Sound < 0 || r.Sound > kShotSoundMax) {
      return Bad(s, "sound number out of range");
    }
    for (const DivisorParam& d : kDivisorParams) {
      if (d.special == s && r.Param[d.param] <= 0) {
        return Bad(s, "pattern divisor parameter not positive");
      }
    }
    if (s == 10 && std::abs(r.Param[1]) >= kSp10MaxAngle) {
      return Bad(s, "climb angle too steep");
    }
  }
  return {};
}

int SpecialFromAbilityByte(uint8_t b) {
  if (b < 2 || b > kShotRecCount + 1) {
    return -1;
  }
  return b - 2;
}

}  // namespace qx
