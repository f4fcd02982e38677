// Writing a finished networked match into the local player's record: the
// result block of the own side, the running totals, the history and the
// opponent's name and identity.
#pragma once

#include <cstdint>

#include "data/game_record.h"

namespace qx {

class TGlobalVEK;

// The side (0 or 1) whose result block a member fills: the parity of its player slot;
// -1 for a member without a player slot (a spectator), who records nothing.
int32_t OwnSideOfMember(const TGlobalVEK& glb, int32_t own_member);

// Folds one finished match into a record: totals, streaks, the history (newest first,
// the oldest entry dropped) with the opponent's name and seed copied from its record.
void ApplyMatchToRecord(TQXGameRecord& record, const TQXMatchResult& result,
                        const TQXGameRecord& opponent);

// Adds one match's words to the word sums of totals (5..27), stopping at the top.
void AddResultWords(uint32_t (&totals)[kTotalCount], const TQXMatchResult& result);

}  // namespace qx
