#include "app/scenes/match/match_record.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "data/glb_record.h"

namespace qx {

namespace {

// Totals stop at the top rather than wrap: record files are exchanged between players, and a
// stored total may be anything the digest was recomputed over.
void AddSaturating(uint32_t& total, uint32_t v) {
  total = v > std::numeric_limits<uint32_t>::max() - total ? std::numeric_limits<uint32_t>::max()
                                                           : total + v;
}

// The streak after a win (+1) or a loss (-1): a run of the other kind ends, and the count
// stops at the ends of its 32 bits.
int32_t NextStreak(int32_t streak, int32_t step) {
  const int64_t kept = (streak > 0) == (step > 0) ? streak : 0;
  return static_cast<int32_t>(std::clamp<int64_t>(kept + step, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t OwnSideOfMember(const TGlobalVEK& glb, int32_t own_member) {
  if (own_member < 0 || own_member >= kMembers) {
    return -1;
  }
  const uint32_t slot = glb.Room.MemberToSlot[static_cast<size_t>(own_member)];
  if (slot == kNoSlot || slot >= static_cast<uint32_t>(kPlayerSlots)) {
    return -1;
  }
  return static_cast<int32_t>(slot % 2);
}

void ApplyMatchToRecord(TQXGameRecord& record, const TQXMatchResult& result,
                        const TQXGameRecord& opponent) {
  uint32_t* t = record.Totals;
  AddSaturating(t[kTotalMatches], 1);
  if (result.Result == moWon) {
    AddSaturating(t[kTotalWins], 1);
    const int32_t streak = NextStreak(GetStreak(record), 1);
    SetStreak(record, streak);
    t[kTotalLongestStreak] = std::max(t[kTotalLongestStreak], static_cast<uint32_t>(streak));
  } else if (result.Result == moLost) {
    SetStreak(record, NextStreak(GetStreak(record), -1));
  }
  if (result.Lost == 0) {
    AddSaturating(t[kTotalShutouts], 1);
  }
  std::memmove(&record.History[1], &record.History[0], sizeof(TQXMatchResult) * 99);
  TQXMatchResult& e = record.History[0];
  e = result;
  // The name arrives from a peer: the field is copied whole, never read past its 64 bytes.
  std::memcpy(e.OpponentName, opponent.Name, sizeof(e.OpponentName));
  e.OpponentSeed = opponent.Seed;
  AddResultWords(record.Totals, e);
}

void AddResultWords(uint32_t (&t)[kTotalCount], const TQXMatchResult& e) {
  AddSaturating(t[5], e.KnockedOut);
  AddSaturating(t[6], e.Lost);
  const uint16_t own[14] = {
      e.Shots,         e.NiceShots,        e.SpecialShots,      e.OutfieldShots, e.JumpShots,
      e.HoldTime,      e.Passes,           e.Intercepts,        e.Catches,       e.HitsTaken,
      e.HitsTakenNice, e.HitsTakenSpecial, e.HitsTakenOutfield, e.HitsTakenJump};
  for (int i = 0; i < 14; ++i) {
    AddSaturating(t[7 + i], own[i]);
  }
  AddSaturating(t[kTotalShotHits], e.ShotHits);
  const uint16_t opp[6] = {e.Intercepted,     e.OppShots,         e.OppNiceShots,
                           e.OppSpecialShots, e.OppOutfieldShots, e.OppJumpShots};
  for (int i = 0; i < 6; ++i) {
    AddSaturating(t[21 + i], opp[i]);
  }
}

}  // namespace qx
