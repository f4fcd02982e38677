// The 21 special shots ("shots.txt"), one row each. Columns: special (0..20),
// name (Japanese, at most 5 characters), name2 (English, at most 6), attack,
// speed, sound, push, knock_speed, knock_angle, rebound, curve_bonus, cut24,
// cut24d, cut25, cut25d, curve, picture (0..8), pierce, heavy, dodge, p0..p15.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "match/shot_rec.h"
#include "text_table.h"

namespace qxdata {

// The 21 records. Refuses, with the row: a special missing or given twice, a
// name the text drawer cannot draw or that does not fit, a sound past the
// effect bank, a speed or a pattern parameter the routines divide by that is
// not positive, and a climb angle of 80 degrees or more.
std::array<qx::TQXShotRec, qx::kShotRecCount> BuildShotTable(const TextTable& table);

// The member "QXShootdata.vek" (3,360 bytes).
std::vector<uint8_t> ShotMember(const std::array<qx::TQXShotRec, qx::kShotRecCount>& shots);

}  // namespace qxdata
