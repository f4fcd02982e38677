/*
 * Turns the rank text table into kRankRows rows of kRankTableColumns int32 values, where each text
 * row gives one column across every rank row. Each value must lie in RankValueRange for its row
 * and column. The divisor column must be positive, and the power-threshold column must rise
 * strictly from row 1 to row 6. Once all rows are read, every column must have appeared, and the
 * row array is copied as raw bytes.
 */
#include "rank_source.h"

#include <array>
#include <cstring>
#include <limits>
#include <string>

#include "match/char_rec.h"
#include "match/game_data_load.h"

namespace qxdata {

std::vector<uint8_t> BuildRankMember(const TextTable& table) {
  std::array<qx::TQXRankRow, qx::kRankRows> rows{};
  std::array<int, qx::kRankTableColumns> seen{};
  const int c_column = table.Column("column");
  std::array<int, qx::kRankRows> c_row{};
  for (int r = 0; r < qx::kRankRows; ++r) {
    c_row[static_cast<size_t>(r)] = table.Column("row" + std::to_string(r));
  }
  for (const TableRow& row : table.Rows()) {
    // col is bounded first because it indexes both seen and Col.
    const int64_t col = table.Int(row, c_column, 0, qx::kRankTableColumns - 1);
    table.Once(row, seen[static_cast<size_t>(col)], "column " + std::to_string(col));
    // The column the match divides by, as the game's loader checks it (the
    // tool holds it positive in every row, not only in the rows players select).
    const bool divisor = col == qx::kRankDivisorColumn;
    for (int r = 0; r < qx::kRankRows; ++r) {
      const int64_t v =
          table.Int(row, c_row[static_cast<size_t>(r)], std::numeric_limits<int32_t>::min(),
                    std::numeric_limits<int32_t>::max());
      if (divisor && v <= 0) {
        table.Fail(row, "column " + std::to_string(col) +
                            " is a divisor and must be positive (row" + std::to_string(r) + ")");
      }
      const qx::TValueRange range = qx::RankValueRange(r, static_cast<int>(col));
      if (!range.Holds(v)) {
        table.Fail(row, "column " + std::to_string(col) + " row" + std::to_string(r) + " " +
                            std::to_string(v) + " is outside " + std::to_string(range.Lo) + ".." +
                            std::to_string(range.Hi) + ", where the match's arithmetic stays safe");
      }
      rows[static_cast<size_t>(r)].Col[col] = static_cast<int32_t>(v);
    }
    if (col == qx::kRankLeastAttack) {
      // This runs after all rows of this column are filled. Rows 0, 7 and 8 are not ordered. For
      // example, 10, 20, 20 in rows 1..3 fails at row 3.
      for (int r = 2; r <= 6; ++r) {
        if (rows[static_cast<size_t>(r)].Col[col] <= rows[static_cast<size_t>(r - 1)].Col[col]) {
          table.Fail(row, "power thresholds must ascend over rows 1 to 6 (row" + std::to_string(r) +
                              " is not above row" + std::to_string(r - 1) + ")");
        }
      }
    }
  }
  for (int c = 0; c < qx::kRankTableColumns; ++c) {
    if (seen[static_cast<size_t>(c)] == 0) {
      table.Fail("column " + std::to_string(c) + " is missing");
    }
  }
  // The member is the array's byte image in the host's layout and byte order.
  std::vector<uint8_t> bytes(sizeof rows);
  std::memcpy(bytes.data(), rows.data(), bytes.size());
  return bytes;
}

}  // namespace qxdata
