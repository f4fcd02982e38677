// The ranges the data pack's numbers must keep so that the match's arithmetic
// cannot overflow: the match multiplies tuning constants and rank values by
// 100 (pixels to 1/100 pixel), by percentages, by column and row counts and by
// one another, so each gets a bound far above any value that plays well and
// far below what a product of a few of them would need to pass 32 bits. The
// game's loaders refuse a block or table outside them; the data tool holds the
// sources to the same table.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "data/error_kind.h"
#include "data/glb_const.h"
#include "data/glb_const_keys.h"

namespace qx {

struct TValueRange {
  std::int32_t Lo;
  std::int32_t Hi;
  bool Holds(std::int64_t v) const { return v >= Lo && v <= Hi; }
};

// Every tuning constant and rank value stays within this magnitude.
inline constexpr std::int32_t kDataValueLimit = 10000;

// A flag 0..1, a divisor 1..limit, any other constant -limit..limit.
TValueRange ConstKeyRange(const TConstKey& key);
// Refused (kOutOfRange, naming the constant) unless every constant of k is in its range.
TRangeCheck CheckConstRanges(const TQXConstBlock& k);

// The rank table: 9 rows of 99 values; players select rows 0..6.
inline constexpr int kRankTableRows = 9;
inline constexpr int kRankTableColumns = 99;
// The column the dash acceleration divides by.
inline constexpr int kRankDivisorColumn = 20;
// The range of one value of the table.
TValueRange RankValueRange(int row, int column);
// Refused (kOutOfRange, naming the value) unless every value of the table (rows of 99
// little-endian 32-bit values; missing rows read as zero) is in its range.
TRangeCheck CheckRankTable(std::span<const std::uint8_t> table);

}  // namespace qx
