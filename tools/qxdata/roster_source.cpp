/*
 * Builds the team and member records from their text tables, checks them and packs them.
 * BuildRosters first checks the team rows: their numbers, and names that must differ. It then
 * fills each member's TQXCharRec at index team * 7 + slot through raw byte offsets and takes the
 * ability record from those same bytes. Last, it compares each team's strength with the mean,
 * refuses teams with identical abilities, and makes sure the packed form fits kTeamPayloadMax.
 * PackRosters joins the character and ability arrays and byte-pair compresses them.
 * RosterMemberFile wraps one record as a file holding a single record.
 */
#include "roster_source.h"

#include <cstring>
#include <map>
#include <string>

#include "data/bpe.h"
#include "data/qd_arc.h"
#include "data_error.h"
#include "glyphs.h"
#include "graphics/sheet_places.h"

namespace qxdata {

namespace {

constexpr int kEnglishNameOffset = 8;  // the second name the English display reads
constexpr int kFaceOffset = 128;
constexpr int kSkinOffset = 131;
constexpr int kHairOffset = 132;
constexpr int kEyesOffset = 133;
constexpr int kAbilityOffset = 200;
constexpr int kSpecialNone = 0;
constexpr int kSpecialMax = qx::kShotRecCount + 1;  // byte n >= 2 names record n - 2
// A team may differ from the mean strength of all teams by this many percent.
constexpr int kBalancePercent = 8;

uint8_t* Bytes(qx::TQXCharRec& rec) {
  return reinterpret_cast<uint8_t*>(&rec);
}

// Converts the text to game text and then to 8 name codes, and fails with the column name at
// either step. The codes returned are also the key for catching duplicate names.
std::array<uint8_t, 8> NameCode(const TextTable& table, const TableRow& row, const char* column,
                                NameScript script) {
  std::string text;
  if (!ToGameText(table.Text(row, column), text)) {
    table.Fail(row, std::string(column) + " has a character with no Shift-JIS form");
  }
  std::array<uint8_t, 8> code{};
  std::string why;
  if (!RosterNameCode(text, script, code, why)) {
    table.Fail(row, std::string(column) + " \"" + table.Text(row, column) + "\": " + why);
  }
  return code;
}

}  // namespace

// Example member: life 10, power 50, skill 5 and all five ratings 8 gives 10 + 100 + 5 + 80 = 195.
// A reviver adds 20, for 215.
int TeamStrength(const Rosters& rosters, int team) {
  int sum = 0;
  for (int slot = 0; slot < qx::kRosterMembers; ++slot) {
    const qx::TQXCharAbility& a = rosters.abilities[static_cast<size_t>(team * 7 + slot)];
    // Life and power count on their own scale; the 0..15 ratings weigh in
    // at twice their value, so one rating step is worth two life points.
    sum += a.Life + 2 * a.ShotPower + a.SpecialSkill;
    for (const uint8_t r : a.Ratings) {
      sum += 2 * r;
    }
    // A player who comes back after being put out plays with fresh life
    // again; count at least one more life for that.
    if ((a.Flags & qx::kAbilityRevives) != 0) {
      sum += 2 * a.Life;
    }
  }
  return sum;
}

Rosters BuildRosters(const TextTable& teams, const TextTable& members) {
  Rosters rosters;
  // Team names are never shown (the game numbers its teams): they are
  // checked like member names but stay in the source.
  std::array<int, qx::kRosterTeams> team_seen{};
  // Duplicates are keyed by the encoded codes, so two spellings that encode alike count as the
  // same name.
  std::map<std::array<uint8_t, 8>, int> team_name_line;
  for (const TableRow& row : teams.Rows()) {
    const int64_t t = teams.Int(row, "team", 0, qx::kRosterTeams - 1);
    teams.Once(row, team_seen[static_cast<size_t>(t)], "team " + std::to_string(t));
    teams.Once(row, team_name_line[NameCode(teams, row, "name", NameScript::kJapanese)],
               "team name");
  }
  // The count is checked after the loop, so a bad number or a team given twice is reported first
  // with its row. With no team given twice, 24 rows cover every team.
  if (teams.Rows().size() != static_cast<size_t>(qx::kRosterTeams)) {
    teams.Fail("the roster has " + std::to_string(teams.Rows().size()) + " teams, not 24");
  }

  // With exactly 168 rows and each (team, slot) allowed once, every slot is filled.
  if (members.Rows().size() != static_cast<size_t>(qx::kRosterCount)) {
    members.Fail("the roster has " + std::to_string(members.Rows().size()) +
                 " members, not 168 (24 teams of 7)");
  }
  std::array<int, qx::kRosterCount> seen{};
  std::map<std::array<uint8_t, 8>, int> name_line;
  std::map<std::array<uint8_t, 8>, int> english_line;
  for (const TableRow& row : members.Rows()) {
    const int64_t t = members.Int(row, "team", 0, qx::kRosterTeams - 1);
    const int64_t slot = members.Int(row, "slot", 0, qx::kRosterMembers - 1);
    // Example: team 3, slot 5 gives index 26.
    const size_t k = static_cast<size_t>(t * qx::kRosterMembers + slot);
    members.Once(row, seen[k], "team " + std::to_string(t) + " slot " + std::to_string(slot));
    qx::TQXCharRec& rec = rosters.chars[k];
    uint8_t* bytes = Bytes(rec);
    const std::array<uint8_t, 8> name = NameCode(members, row, "name", NameScript::kJapanese);
    const std::array<uint8_t, 8> english = NameCode(members, row, "name_en", NameScript::kLatin);
    members.Once(row, name_line[name], "name");
    members.Once(row, english_line[english], "name_en");
    std::memcpy(rec.Name, name.data(), name.size());
    std::memcpy(bytes + kEnglishNameOffset, english.data(), english.size());
    bytes[kFaceOffset] = static_cast<uint8_t>(members.Int(row, "face", 0, kFaceCount - 1));
    bytes[kSkinOffset] = static_cast<uint8_t>(members.Int(row, "skin", 0, kColourRows - 1));
    bytes[kHairOffset] = static_cast<uint8_t>(members.Int(row, "hair", 0, kColourRows - 1));
    bytes[kEyesOffset] = static_cast<uint8_t>(members.Int(row, "eyes", 0, kColourRows - 1));

    qx::TQXCharAbility a{};
    // The match display's life gauge shows 4 x ((life + 3) div 4) dots of
    // its strip; more life than the strip is wide would show other pictures.
    a.Life = static_cast<uint8_t>(members.Int(row, "life", 1, qx::sheet::kLifeGauge.W));
    a.ShotPower = static_cast<uint8_t>(members.Int(row, "power", 1, 99));
    a.SpecialSkill = static_cast<uint8_t>(members.Int(row, "skill", 0, 20));
    const char* const ratings[] = {"spin", "speed", "catch", "tough", "guts"};
    for (int i = 0; i < 5; ++i) {
      a.Ratings[i] = static_cast<uint8_t>(members.Int(row, ratings[i], 0, 15));
    }
    a.Levels[0] = static_cast<uint8_t>(members.Int(row, "formation", 0, 6));
    a.Levels[1] = static_cast<uint8_t>(members.Int(row, "reach", 0, 6));
    const char* const specials[] = {"sp_dashjump", "sp_dash", "sp_jump", "sp_quick"};
    for (int i = 0; i < 4; ++i) {
      const int64_t sp = members.Int(row, specials[i], 0, 255);
      // 0 means none. The value 1 names no record and is refused.
      if (sp != kSpecialNone && (sp < 2 || sp > kSpecialMax)) {
        members.Fail(row, std::string(specials[i]) + " " + std::to_string(sp) +
                              " names no special shot (0 none, 2.." + std::to_string(kSpecialMax) +
                              " for specials 0..20)");
      }
      a.Specials[i] = static_cast<uint8_t>(sp);
    }
    a.Flags = static_cast<uint8_t>(
        (members.Int(row, "revive", 0, 1) != 0 ? qx::kAbilityRevives : 0) |
        (members.Int(row, "light_jump", 0, 1) != 0 ? qx::kAbilityLightJump : 0));
    // The first sizeof AbilityBytes bytes of a go to record offset 200. abilities[k] is then
    // filled from those record bytes, not from a.
    std::memcpy(bytes + kAbilityOffset, &a, sizeof rec.AbilityBytes);
    // The loader copies exactly these 15 bytes into the ability record.
    std::memcpy(&rosters.abilities[k], bytes + kAbilityOffset, sizeof rec.AbilityBytes);
  }

  // Teams must differ and must be fair to each other.
  long total = 0;
  for (int t = 0; t < qx::kRosterTeams; ++t) {
    total += TeamStrength(rosters, t);
  }
  // The mean is integer division: a total of 24,030 gives 1,001.
  const long mean = total / qx::kRosterTeams;
  for (int t = 0; t < qx::kRosterTeams; ++t) {
    const long s = TeamStrength(rosters, t);
    // seen holds what Once stored for each slot. The value stored for the team's slot-0 member
    // serves as the line reported.
    const int line = seen[static_cast<size_t>(t * qx::kRosterMembers)];
    // Comparing in hundredths avoids fractions. With a mean of 1,000, strengths 920..1,080 pass.
    if (s * 100 > mean * (100 + kBalancePercent) || s * 100 < mean * (100 - kBalancePercent)) {
      throw DataError(members.File(), line,
                      "team " + std::to_string(t) + " has strength " + std::to_string(s) +
                          " against a mean of " + std::to_string(mean) + ": more than " +
                          std::to_string(kBalancePercent) + "% off, matches would be one-sided");
    }
    // Each pair of teams is compared once. The comparison stops at the first slot whose 15 ability
    // bytes differ.
    for (int u = 0; u < t; ++u) {
      bool same = true;
      for (int slot = 0; slot < qx::kRosterMembers && same; ++slot) {
        same = std::memcmp(&rosters.abilities[static_cast<size_t>(t * 7 + slot)],
                           &rosters.abilities[static_cast<size_t>(u * 7 + slot)], 15) == 0;
      }
      if (same) {
        throw DataError(
            members.File(), line,
            "team " + std::to_string(t) + " has the same abilities as team " + std::to_string(u));
      }
    }
  }

  // The packed size depends on the content, so the whole roster is compressed just to measure it.
  const size_t packed = PackRosters(rosters).size();
  if (packed > kTeamPayloadMax) {
    members.Fail("the packed rosters take " + std::to_string(packed) +
                 " bytes, more than a peer message carries (" + std::to_string(kTeamPayloadMax) +
                 ")");
  }
  return rosters;
}

std::vector<uint8_t> PackRosters(const Rosters& rosters) {
  std::vector<uint8_t> plain(sizeof rosters.chars + sizeof rosters.abilities);
  std::memcpy(plain.data(), rosters.chars.data(), sizeof rosters.chars);
  std::memcpy(plain.data() + sizeof rosters.chars, rosters.abilities.data(),
              sizeof rosters.abilities);
  return qx::BpeCompress(plain);
}

std::vector<uint8_t> RosterMemberFile(const qx::TQXCharRec& rec) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&rec);
  // The first kQdaRawRecordBytes bytes of the record, stored unpacked.
  const qx::QdaBytes file = qx::QdaBuildRecordFile(
      "QXCH", 0, 0, std::span<const uint8_t>(bytes, qx::kQdaRawRecordBytes), false);
  return file.bytes;
}

}  // namespace qxdata
