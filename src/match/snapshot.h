// The snapshot: the whole mutable state of a match in 61,668 bytes, payload of
// the network resynchronisation (packed, without rosters) and of save states
// (with rosters). All integers little-endian, records copied raw.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/zahyou.h"
#include "match/ball_rec.h"
#include "match/char_rec.h"
#include "match/obj_rec.h"
#include "match/player_rec.h"
#include "match/team_rec.h"

namespace qx {

constexpr size_t kSettingsBytes = 140;  // the match-settings block of TSceneData

#pragma pack(push, 1)
struct TQXSnapshot {
  uint32_t RandSeed;                                   // 0: the shared generator's seed
  int32_t Frame;                                       // 4: frame counter handed to the save
  uint8_t Settings[kSettingsBytes];                    // 8: the match settings
  TQXCharRec CharTable[kRosterTeams][kRosterMembers];  // 148: own rosters (zero when skipped)
  TQXCharAbility AbilityTable[kRosterTeams][kRosterMembers];  // 43,156: own abilities
  TQXPlayerRec PlayerRecs[2][7];    // 52,564: side 0 first, then by member
  TQXBallRec BallRec;               // 57,212
  TQXObjRec ObjRecs[kEffectCount];  // 57,672
  TZahyou PlayerPos[2][7];          // 58,312: at side * 420 + member * 60
  TZahyou BallPos;                  // 59,152
  TZahyou EffectPos[kEffectCount];  // 59,212
  TQXTeamRec TeamRecs[2];           // 61,132
};
#pragma pack(pop)

static_assert(sizeof(TQXSnapshot) == 61668);
static_assert(offsetof(TQXSnapshot, CharTable) == 148);
static_assert(offsetof(TQXSnapshot, AbilityTable) == 43156);
static_assert(offsetof(TQXSnapshot, PlayerRecs) == 52564);
static_assert(offsetof(TQXSnapshot, BallRec) == 57212);
static_assert(offsetof(TQXSnapshot, ObjRecs) == 57672);
static_assert(offsetof(TQXSnapshot, PlayerPos) == 58312);
static_assert(offsetof(TQXSnapshot, BallPos) == 59152);
static_assert(offsetof(TQXSnapshot, EffectPos) == 59212);
static_assert(offsetof(TQXSnapshot, TeamRecs) == 61132);

constexpr size_t kRosterBytes = sizeof(TQXCharRec) * kRosterCount;       // 43,008
constexpr size_t kAbilityBytes = sizeof(TQXCharAbility) * kRosterCount;  // 9,408
constexpr size_t kPackedRosterBytes = kRosterBytes + kAbilityBytes;      // 52,416

}  // namespace qx
