// Roster and rank records: the characters a team fields, their abilities and
// the rank table the abilities select rows of. All are raw little-endian
// records, copied byte for byte to and from archives, peers and snapshots.
#pragma once

#include <cstdint>

namespace qx {

#pragma pack(push, 1)

// One roster character, 256 bytes. Enters the snapshot (with rosters) and the
// packed rosters sent to peers; the bytes not named are carried unread.
struct TQXCharRec {
  uint8_t Name[8];           // kana-table codes, 0 a blank
  uint8_t Unread8[120];      // carried unread
  uint8_t Face;              // face cell in the all-face image; the player's drawing number
  uint8_t Unread129[2];      // carried unread
  uint8_t ColourRow1;        // first colour row of the palette
  uint8_t ColourRow2;        // second colour row
  uint8_t ColourRow3;        // third colour row
  uint8_t Unread134[66];     // carried unread
  uint8_t AbilityBytes[15];  // source of bytes 0..14 of the character's ability record
  uint8_t Unread215[41];     // carried unread
};
static_assert(sizeof(TQXCharRec) == 256);

// The ability's special-shot slots (Specials), by the throw that releases them.
enum TSpecialSlot : int {
  ssDashJump = 0,
  ssDash = 1,
  ssJump = 2,
  ssStep = 3,  // released in the first dash steps
};

// Ability record of one roster character, 56 bytes. Enters the snapshot
// (with rosters) and the packed rosters.
struct TQXCharAbility {
  uint8_t Life;          // 0: starting life
  uint8_t ShotPower;     // 1: shot power rating
  uint8_t SpecialSkill;  // 2: special-shot skill rating
  uint8_t Ratings[5];    // 3..7: ability ratings 0..15, mapped to rank rows by RatingToLevel
  uint8_t Levels[2];     // 8, 9: rank rows 0..6 used as they are (LevelAsIs)
  uint8_t
      Specials[4];  // 10..13: special-shot numbers by TSpecialSlot (0, 1 none; n >= 2 record n - 2)
  uint8_t Flags;    // 14: bit 0 may come back after being put out, bit 1 light jump
  uint8_t Unread15[41];  // not read
};
static_assert(sizeof(TQXCharAbility) == 56);

constexpr uint8_t kAbilityRevives = 0x01;    // Flags: the player may revive
constexpr uint8_t kAbilityLightJump = 0x02;  // Flags: jumps use the lightest gravity

constexpr int kRankRows = 9;                                 // rows 0..8; players select 0..6
constexpr int kRosterTeams = 24;                             // teams in a roster table
constexpr int kRosterMembers = 7;                            // characters per team
constexpr int kRosterCount = kRosterTeams * kRosterMembers;  // 168 characters

// The seven rank groups a player binds at Init: for ability byte 3 + g, the
// first column and the column count inside the selected row.
struct TRankGroupSpan {
  int First;
  int Count;
};
constexpr TRankGroupSpan kRankGroupSpans[7] = {{13, 4},  {17, 20}, {37, 26}, {63, 1},
                                               {64, 19}, {83, 14}, {97, 2}};

#pragma pack(pop)

// One row of the rank table: 99 signed 32-bit values, naturally aligned so that the players'
// rank-group links point at aligned integers. Not in the snapshot (a table loaded with the
// game data).
struct TQXRankRow {
  int32_t Col[99];
};
static_assert(sizeof(TQXRankRow) == 396);

}  // namespace qx
