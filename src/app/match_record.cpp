/*
 * Folds one finished match into a player's game record: the running totals, the signed win and
 * loss streak and a newest-first match history. It also maps an own member to the side its player
 * slot belongs to.
 */
#include "app/match_record.h"

#include <algorithm>
#include <cstring>

#include "data/glb_record.h"

namespace qx {

// Gives side 0 or 1 from the parity of the member's player slot, or -1 when the member index is
// out of range or the member has no valid slot.
int32_t OwnSideOfMember(const TGlobalVEK& Glb, int32_t OwnMember) {
  if (OwnMember < 0 || OwnMember >= kMembers) {
    return -1;
  }
  const uint32_t slot = Glb.MemberToSlot[static_cast<size_t>(OwnMember)];
  if (slot == kNoSlot || slot >= static_cast<uint32_t>(kPlayerSlots)) {
    return -1;
  }
  return static_cast<int32_t>(slot % 2);
}

void ApplyMatchToRecord(TQXGameRecord& Record, const TQXMatchResult& Result,
                        const TQXGameRecord& Opponent) {
  uint32_t* t = Record.Totals;
  t[kTotalMatches] += 1;
  // The streak is signed: positive counts wins in a row, negative counts losses. A result that is
  // neither win nor loss leaves it unchanged. Example: a streak of -3 followed by a win gives 0 +
  // 1 = 1; a streak of 2 followed by a loss gives 0 - 1 = -1.
  int32_t streak = GetStreak(Record);
  if (Result.Result == moWon) {
    t[kTotalWins] += 1;
    streak = (streak < 0 ? 0 : streak) + 1;
    SetStreak(Record, streak);
    t[kTotalLongestStreak] =
        std::max(t[kTotalLongestStreak], static_cast<uint32_t>(streak > 0 ? streak : 0));
  } else if (Result.Result == moLost) {
    streak = (streak > 0 ? 0 : streak) - 1;
    SetStreak(Record, streak);
  }
  if (Result.Lost == 0) {
    t[kTotalShutouts] += 1;
  }
  t[5] += Result.KnockedOut;
  t[6] += Result.Lost;
  // Shifts entries 0..98 one place later, so entry 99's old contents are overwritten and entry 0
  // is free for this match.
  std::memmove(&Record.History[1], &Record.History[0], sizeof(TQXMatchResult) * 99);
  TQXMatchResult& e = Record.History[0];
  e = Result;
  // The name arrives from a peer: the field is copied whole, never read past its 64 bytes.
  std::memcpy(e.OpponentName, Opponent.Name, sizeof(e.OpponentName));
  e.OpponentSeed = Opponent.Seed;
  // These fourteen counters are added to totals 7..20 in this order; the six below go to totals
  // 21..26.
  const uint16_t own[14] = {
      e.Shots,         e.NiceShots,        e.SpecialShots,      e.OutfieldShots, e.JumpShots,
      e.HoldTime,      e.Passes,           e.Intercepts,        e.Catches,       e.HitsTaken,
      e.HitsTakenNice, e.HitsTakenSpecial, e.HitsTakenOutfield, e.HitsTakenJump};
  for (int i = 0; i < 14; ++i) {
    t[7 + i] += own[i];
  }
  t[kTotalShotHits] += e.ShotHits;
  const uint16_t opp[6] = {e.Intercepted,     e.OppShots,         e.OppNiceShots,
                           e.OppSpecialShots, e.OppOutfieldShots, e.OppJumpShots};
  for (int i = 0; i < 6; ++i) {
    t[21 + i] += opp[i];
  }
}

}  // namespace qx
