// The tuning constants from "constants.txt" (columns section, key, value).
#pragma once

#include "data/glb_const.h"
#include "text_table.h"

namespace qxdata {

// Every key of the block exactly once, flags 0 or 1, the keys the match
// divides by positive, BWGRV at least 4 (a gentler bounce never comes to
// rest inside the flight step's limits) and the default hurt box within the
// frame bytes it is copied into. Throws DataError with the row.
qx::TQXConstBlock BuildConstBlock(const TextTable& table);

}  // namespace qxdata
