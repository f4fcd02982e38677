// The 24 teams ("teams.txt": team, name) and their 168 members
// ("members.txt": team, slot, name, name_en, face, skin, hair, eyes, then the
// ability bytes life, power, skill, spin, speed, catch, tough, guts,
// formation, reach, sp_dashjump, sp_dash, sp_jump, sp_quick, revive,
// light_jump).
//
// A member's record carries its Japanese name codes at bytes 0..7, its
// English name codes at bytes 8..15 (the second name the English match
// display shows, 6 codes), its face at 128, its colour rows at 131 (skin), 132
// (hair) and 133 (eyes), and its ability bytes at 200..214. Team names are
// checked but not stored: the game shows teams by number.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "match/char_rec.h"
#include "match/shot_rec.h"
#include "text_table.h"

namespace qxdata {

struct Rosters {
  std::array<qx::TQXCharRec, qx::kRosterCount> chars{};          // team * 7 + slot
  std::array<qx::TQXCharAbility, qx::kRosterCount> abilities{};  // as the loader derives them
};

// Largest packed roster payload a peer message carries.
inline constexpr size_t kTeamPayloadMax = 43004;
// Faces drawn in the face sheets.
inline constexpr int kFaceCount = qx::kRosterCount;
// Colour rows of the palette archive.
inline constexpr int kColourRows = 32;

// Refuses, with the row: a team or member count other than 24 and 168, a
// (team, slot) given twice, a name the text drawer cannot draw (hiragana,
// Latin capitals and digits only, at most 8; the English name Latin capitals
// and digits only, at most 6), names used twice, values out of
// their ranges, a special-shot number past the table, two teams with the same
// abilities, a team much stronger or weaker than the field, and rosters whose
// packed form would not fit a peer message.
Rosters BuildRosters(const TextTable& teams, const TextTable& members);

// The own rosters as peers receive them: byte-pair encoded characters and
// abilities (52,416 bytes before packing).
std::vector<uint8_t> PackRosters(const Rosters& rosters);

// The roster member file "def000.qxch"...: the single-record layout, the
// record's first 232 bytes, not packed.
std::vector<uint8_t> RosterMemberFile(const qx::TQXCharRec& rec);

// A team's strength in rating points (what the balance rule compares): life,
// twice the power, the skill, twice each rating, and a reviver's life twice more.
int TeamStrength(const Rosters& rosters, int team);

}  // namespace qxdata
