// The relations every record's running totals keep when only matches have
// written them: no more wins, shut-outs or wins in a row than matches, a
// current streak no longer than the matches behind it. A record file breaking
// one was made by hand (its digest can be recomputed by anyone) and is refused.
#pragma once

#include "data/error_kind.h"
#include "data/game_record.h"

namespace qx {

// Refused (kOutOfRange, naming the relation that does not hold) unless the totals of r keep
// their relations.
TRangeCheck CheckRecordTotals(const TQXGameRecord& r);

}  // namespace qx
