// The rank table ("ranks.txt"): one row per column of the table, named, with
// its value in each of the nine rank rows (columns column, name, row0..row8).
#pragma once

#include <cstdint>
#include <vector>

#include "text_table.h"

namespace qxdata {

// The member "QXRankdata.vek" (9 rows of 99 values, 3,564 bytes). Refuses,
// with the row: a column missing or given twice, power thresholds (column 0)
// that do not ascend over rows 1 to 6, and a column the match divides by
// that is not positive.
std::vector<uint8_t> BuildRankMember(const TextTable& table);

}  // namespace qxdata
