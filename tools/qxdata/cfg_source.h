// The default configuration record ("config.txt": columns field, value),
// written as "data\qxcfg.vek" only when the player has none.
#pragma once

#include "data/cfg_rec.h"
#include "text_table.h"

namespace qxdata {

// Every field exactly once and in range. Throws DataError with the row.
qx::TQXCfgRec BuildCfgRec(const TextTable& table);

}  // namespace qxdata
