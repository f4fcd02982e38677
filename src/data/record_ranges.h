// The relations every record's running totals keep when only matches have
// written them: no more wins, shut-outs or wins in a row than matches, a
// current streak no longer than the matches behind it. A record file breaking
// one was made by hand (its digest can be recomputed by anyone) and is refused.
#pragma once

#include <string>

#include "data/game_record.h"

namespace qx {

// Empty when the totals of r keep their relations, else the one that does not hold.
std::string RecordTotalsOutOfRange(const TQXGameRecord& r);

}  // namespace qx
