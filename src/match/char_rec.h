// Roster and rank records: the characters a team fields, their abilities and
// the rank table the abilities select rows of. All are raw little-endian
// records, copied byte for byte to and from archives, peers and snapshots.
#pragma once

#include <cstdint>

#include "data/data_ranges.h"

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

constexpr int kRankRows = 9;  // rows 0..8; players select 0..6
static_assert(kRankRows == kRankTableRows);
constexpr int kRosterTeams = 24;                             // teams in a roster table
constexpr int kRosterMembers = 7;                            // characters per team
constexpr int kRosterCount = kRosterTeams * kRosterMembers;  // 168 characters

// The ability bytes that select a player's rank rows: 3 + the rank group (PlayerRankRow).
enum TRankAbility : int {
  raSpin = 3,       // the curve group
  raSpeed = 4,      // the movement group
  raCatching = 5,   // the catch group
  raToughness = 6,  // the defence group
  raGuts = 7,       // the recovery group
  raFormation = 8,  // the formation group
  raReach = 9,      // the outfield reach group
};

// Columns of a rank row that the match reads. A shot reads its power row's columns 0..12;
// a player reads the group of columns its ability byte selects the row of.
// Power columns (rows 1..6 by attack, 7 special shots, 8 heavy special shots):
constexpr int kRankLeastAttack = 0;           // least attack of the row; ascends over rows 1..6
constexpr int kRankShotSpeed = 1;             // table units
constexpr int kRankKnockSpeed = 2;            // knock-back speed, table units
constexpr int kRankKnockAngle = 3;            // knock-back angle, degrees
constexpr int kRankReboundSpeed = 4;          // off a player, table units
constexpr int kRankReboundAngle = 5;          // off a player, degrees
constexpr int kRankFloorReboundSpeed = 6;     // off the floor, table units
constexpr int kRankCatchPush = 7;             // slide of the catcher
constexpr int kRankHitSlide = 8;              // frames the hit player is held
constexpr int kRankCatchCut = 9;              // catch window cut, standing catch
constexpr int kRankCatchCutDashing = 10;      // standing catch while dashing
constexpr int kRankJumpCatchCut = 11;         // jump catch
constexpr int kRankJumpCatchCutDashing = 12;  // jump catch while dashing
// Curve group (spin):
constexpr int kRankCurveSide = 13;          // sideways pull, percent of the speed
constexpr int kRankCurveRise = 14;          // rise or drop alone
constexpr int kRankCurveSideWithRise = 15;  // sideways pull when the shot also rises
constexpr int kRankCurveRiseWithSide = 16;  // rise when the shot is also pulled sideways
// Movement group (speed):
constexpr int kRankDashSpeed = 17;
constexpr int kRankDashDiagonalX = 18;
constexpr int kRankDashDiagonalZ = 19;
constexpr int kRankDashAccelStep = 20;  // the dash acceleration divides by it
constexpr int kRankDashAccelMost = 21;
constexpr int kRankWalkX = 22;
constexpr int kRankWalkZ = 23;
constexpr int kRankWalkDiagonalX = 24;
constexpr int kRankWalkDiagonalZ = 25;
constexpr int kRankDashJumpX = 26;
constexpr int kRankJumpDiagonalX = 27;
constexpr int kRankJumpDiagonalZ = 28;
constexpr int kRankJumpX = 29;
constexpr int kRankJumpZ = 30;
constexpr int kRankLandingPause = 31;
constexpr int kRankDashJumpLandingSlide = 32;
constexpr int kRankFriction = 33;
constexpr int kRankDuckReaction = 34;       // frames before a computer player ducks
constexpr int kRankJumpDodgeReaction = 35;  // frames before it jumps over a shot
// Catch group (catching): windows in frames; the power-p window is kRankCatchWindowPower0 - p.
constexpr int kRankCatchWindowSpecial = 37;
constexpr int kRankCatchWindowPower0 = 44;
constexpr int kRankCatchWindowPass = 45;
constexpr int kRankCatchWindowLeast = 46;
constexpr int kRankWaitAfterCatch = 47;
constexpr int kRankEasyCatchOffset = 11;  // the same columns for the easier levels, further on
constexpr int kRankCatchHold = 59;        // catch resistance, standing catch
constexpr int kRankCatchHoldDashing = 60;
constexpr int kRankJumpCatchHold = 61;
constexpr int kRankJumpCatchHoldDashing = 62;
// Defence group (toughness):
constexpr int kRankDamagePercent = 63;
// Recovery group (guts):
constexpr int kRankGetUpTime = 64;
constexpr int kRankDrag = 65;
constexpr int kRankRecoverCrouchesLife13To16 = 66;
constexpr int kRankRecoverCrouchesLife9To12 = 67;
constexpr int kRankRecoverCrouchesLife5To8 = 68;
constexpr int kRankRecoverCrouchesLife0To4 = 69;
constexpr int kRankRecoverValue = 70;
constexpr int kRankNoFlightBelowLife = 71;
constexpr int kRankFlightSpecial = 72;  // knock-back flight frames; power p: kRankFlightPower0 - p
constexpr int kRankFlightPower0 = 79;
constexpr int kRankFlightPass = 80;
constexpr int kRankHitSlideCut = 81;
constexpr int kRankIdleBeforeLook = 82;
// Formation group (formation level): offsets in pixels, jitter in 1/100 pixel.
constexpr int kRankRearZFromEnd = 83;
constexpr int kRankRearZJitterBase = 84;
constexpr int kRankRearZJitter = 85;
constexpr int kRankRearSideOffset = 86;
constexpr int kRankRearXJitter = 87;
constexpr int kRankRearJitter = 88;
constexpr int kRankFrontXOffset = 89;
constexpr int kRankFrontSideMarginZ = 90;
constexpr int kRankFrontXJitter = 91;
constexpr int kRankFrontZJitter = 92;
constexpr int kRankFrontZOffset = 93;
constexpr int kRankFrontSideMarginX = 94;
constexpr int kRankFrontXJitterSide = 95;
constexpr int kRankFrontZJitterSide = 96;
// Reach group (outfield reach), pixels:
constexpr int kRankReachFirst = 97;
// The loaders' range check knows the divisor by its number.
static_assert(kRankDashAccelStep == kRankDivisorColumn);

// The seven rank groups a player binds at Init: for ability byte raSpin + g, the
// first column and the column count inside the selected row.
struct TRankGroupSpan {
  int First;
  int Count;
};
constexpr int kRankGroups = 7;
constexpr TRankGroupSpan kRankGroupSpans[kRankGroups] = {
    {kRankCurveSide, 4},
    {kRankDashSpeed, 20},
    {kRankCatchWindowSpecial, 26},
    {kRankDamagePercent, 1},
    {kRankGetUpTime, 19},
    {kRankRearZFromEnd, 14},
    {kRankReachFirst, kRankTableColumns - kRankReachFirst}};

// The rank group a column belongs to, -1 for the power columns.
constexpr int RankGroupOf(int column) {
  for (int g = 0; g < kRankGroups; ++g) {
    if (column >= kRankGroupSpans[g].First &&
        column < kRankGroupSpans[g].First + kRankGroupSpans[g].Count) {
      return g;
    }
  }
  return -1;
}

#pragma pack(pop)

// One row of the rank table: 99 signed 32-bit values, naturally aligned so that the players'
// rank-group links point at aligned integers. Not in the snapshot (a table loaded with the
// game data).
struct TQXRankRow {
  int32_t Col[kRankTableColumns];
};
static_assert(sizeof(TQXRankRow) == 396);

}  // namespace qx
