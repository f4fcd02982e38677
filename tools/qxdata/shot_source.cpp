/*
 * Builds the special-shot table from its text table, one row for each special numbered
 * 0..kShotRecCount-1. Each row fills the two names through PutName, then the numeric fields with
 * their ranges. Further rules cover speed, the sound index, the divisor parameters and the climb
 * angle. After all rows, a missing special is refused. ShotMember copies the record array as raw
 * bytes.
 */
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

constexpr size_t kNameBytes = 10;   // Japanese name, shown as up to 5 characters
constexpr size_t kName2Bytes = 12;  // English name: 6 characters and a closing zero

// Converts the text to game text, checks that the font can draw it and checks its length in bytes.
// The length message counts two bytes per character, so a limit of 10 bytes is reported as 5
// characters.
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
  // The whole field is zeroed first, so a shorter name ends in zero bytes.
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
    table.Once(row, seen[static_cast<size_t>(s)], "special " + std::to_string(s));
    qx::TQXShotRec& r = shots[static_cast<size_t>(s)];
    PutName(table, row, "name", r.Name, kNameBytes, sizeof r.Name);
    PutName(table, row, "name2", r.Name2, kName2Bytes, sizeof r.Name2);
    r.Attack = static_cast<int32_t>(table.Int(row, "attack", 1, 255));
    // Speed is read over the full int32 range and then checked to be positive here, so the message
    // can give the reason.
    const int64_t speed = table.Int(row, "speed", kMin, kMax);
    if (speed <= 0) {
      table.Fail(row, "speed must be positive (the pass routine divides by it)");
    }
    r.Speed = static_cast<int32_t>(speed);
    // The upper bound is checked on its own so the message can name the range of the effect bank.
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
    // The same rules the game's loader applies to the table.
    for (const qx::TShotDivisorParam& d : qx::kShotDivisorParams) {
      if (d.Special == s && r.Param[d.Param] <= 0) {
        table.Fail(row, "p" + std::to_string(d.Param) + " of special " + std::to_string(s) +
                            " is a divisor of its flight and must be positive");
      }
    }
    // Widening to int64 before std::abs keeps the int32 minimum from overflowing. The bound is
    // exclusive: a value equal to kShotMaxClimbAngle, in either sign, fails.
    if (s == qx::kShotClimbSpecial &&
        std::abs(static_cast<int64_t>(r.Param[qx::kShotClimbParam])) >= qx::kShotMaxClimbAngle) {
      table.Fail(row, "climb angle p" + std::to_string(qx::kShotClimbParam) + " of " +
                          std::to_string(r.Param[qx::kShotClimbParam]) + " degrees is " +
                          std::to_string(qx::kShotMaxClimbAngle) + " or more");
    }
  }
  // Rows may come in any order, but every special must appear once.
  for (int s = 0; s < qx::kShotRecCount; ++s) {
    if (seen[static_cast<size_t>(s)] == 0) {
      table.Fail("special " + std::to_string(s) + " is missing");
    }
  }
  return shots;
}

std::vector<uint8_t> ShotMember(const std::array<qx::TQXShotRec, qx::kShotRecCount>& shots) {
  // The member is the array's byte image in the host's layout and byte order.
  std::vector<uint8_t> bytes(sizeof shots);
  std::memcpy(bytes.data(), shots.data(), bytes.size());
  return bytes;
}

}  // namespace qxdata
