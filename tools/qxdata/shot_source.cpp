#include "shot_source.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "anim_source.h"
#include "data_error.h"
#include "glyphs.h"

namespace qxdata {

namespace {

// Pattern parameters that the flight routines divide by or take remainders
// by, per special: the gliding dive's step (9), the boomerang's braking step
// (10), the stop-and-go quarter period (11), the weaves' half periods (13,
// 14, 19) and the circling quarter period (16).
struct DivisorParam {
  int special;
  int param;
};
constexpr DivisorParam kDivisorParams[] = {{9, 5},  {10, 3}, {11, 0}, {13, 0},
                                           {14, 0}, {16, 0}, {19, 2}};

// The boomerang climbs by tan(P1) x distance.
constexpr int kClimbSpecial = 10;
constexpr int kClimbParam = 1;
constexpr int kMaxClimbAngle = 80;

constexpr size_t kNameBytes = 10;   // Japanese name, shown as up to 5 characters
constexpr size_t kName2Bytes = 12;  // English name: 6 characters and a closing zero

void PutName(const TextTable& table, const TableRow& row, const char* column, char* field,
             size_t bytes, size_t field_size) {
  std::string text;
  if (!ToGameText(table.Text(row, column), text)) {
    table.Fail(row, std::string(column) + " has a character with no Shift-JIS form");
  }
  std::string bad;
  if (!FontCanDraw(text, bad)) {
    table.Fail(row, std::string(column) + ": the text drawer cannot draw \"" + bad + "\"");
  }
  if (text.size() > bytes) {
    table.Fail(
        row, std::string(column) + " is longer than " + std::to_string(bytes / 2) + " characters");
  }
  std::memset(field, 0, field_size);
  std::memcpy(field, text.data(), text.size());
}

}  // namespace

std::array<qx::TQXShotRec, qx::kShotRecCount> BuildShotTable(const TextTable& table) {
  std::array<qx::TQXShotRec, qx::kShotRecCount> shots{};
  std::array<int, qx::kShotRecCount> seen{};
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  for (const TableRow& row : table.Rows()) {
    const int64_t s = table.Int(row, "special", 0, qx::kShotRecCount - 1);
    if (seen[static_cast<size_t>(s)] != 0) {
      table.Fail(row, "special " + std::to_string(s) + " already given on line " +
                          std::to_string(seen[static_cast<size_t>(s)]));
    }
    seen[static_cast<size_t>(s)] = row.line;
    qx::TQXShotRec& r = shots[static_cast<size_t>(s)];
    PutName(table, row, "name", r.Name, kNameBytes, sizeof r.Name);
    PutName(table, row, "name2", r.Name2, kName2Bytes, sizeof r.Name2);
    r.Attack = static_cast<int32_t>(table.Int(row, "attack", 1, 255));
    const int64_t speed = table.Int(row, "speed", kMin, kMax);
    if (speed <= 0) {
      table.Fail(row, "speed must be positive (the pass routine divides by it)");
    }
    r.Speed = static_cast<int32_t>(speed);
    const int64_t sound = table.Int(row, "sound", 0, kMax);
    if (sound > kSoundBankMax) {
      table.Fail(row, "sound " + std::to_string(sound) + " is past the effect bank (0.." +
                          std::to_string(kSoundBankMax) + ")");
    }
    r.Sound = static_cast<int32_t>(sound);
    r.Push = static_cast<int32_t>(table.Int(row, "push", kMin, kMax));
    r.KnockSpeed = static_cast<int32_t>(table.Int(row, "knock_speed", kMin, kMax));
    r.KnockAngle = static_cast<int32_t>(table.Int(row, "knock_angle", -90, 90));
    r.ReboundSpeed = static_cast<int32_t>(table.Int(row, "rebound", kMin, kMax));
    r.CurveBonus = static_cast<int32_t>(table.Int(row, "curve_bonus", -6, 6));
    r.CatchCut24 = static_cast<int32_t>(table.Int(row, "cut24", kMin, kMax));
    r.CatchCut24D = static_cast<int32_t>(table.Int(row, "cut24d", kMin, kMax));
    r.CatchCut25 = static_cast<int32_t>(table.Int(row, "cut25", kMin, kMax));
    r.CatchCut25D = static_cast<int32_t>(table.Int(row, "cut25d", kMin, kMax));
    r.Curve = static_cast<int32_t>(table.Int(row, "curve", 0, 1));
    r.Picture = static_cast<int32_t>(table.Int(row, "picture", 0, 8));
    r.Piercing = static_cast<int32_t>(table.Int(row, "pierce", 0, 1));
    r.Heavy = static_cast<int32_t>(table.Int(row, "heavy", 0, 1));
    r.Dodge = static_cast<int32_t>(table.Int(row, "dodge", 0, 1));
    for (int k = 0; k < qx::kShotParamCount; ++k) {
      r.Param[k] = static_cast<int32_t>(table.Int(row, "p" + std::to_string(k), kMin, kMax));
    }
    for (const DivisorParam& d : kDivisorParams) {
      if (d.special == s && r.Param[d.param] <= 0) {
        table.Fail(row, "p" + std::to_string(d.param) + " of special " + std::to_string(s) +
                            " is a divisor of its flight and must be positive");
      }
    }
    if (s == kClimbSpecial && std::abs(r.Param[kClimbParam]) >= kMaxClimbAngle) {
      table.Fail(row, "climb angle p" + std::to_string(kClimbParam) + " of " +
                          std::to_string(r.Param[kClimbParam]) + " degrees is 80 or more");
    }
  }
  for (int s = 0; s < qx::kShotRecCount; ++s) {
    if (seen[static_cast<size_t>(s)] == 0) {
      table.Fail("special " + std::to_string(s) + " is missing");
    }
  }
  return shots;
}

std::vector<uint8_t> ShotMember(const std::array<qx::TQXShotRec, qx::kShotRecCount>& shots) {
  std::vector<uint8_t> bytes(sizeof shots);
  std::memcpy(bytes.data(), shots.data(), bytes.size());
  return bytes;
}

}  // namespace qxdata
