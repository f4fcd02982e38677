/*
 * Checks the constant block and the rank table value by value against their ranges, stopping at
 * the first value outside and naming it in the reason text. Flags take 0..1, divisors 1..10000 so
 * none is zero, and every other value -10000..10000.
 */
#include "data/data_ranges.h"

#include <cstring>

#include "data/record_field.h"

namespace qx {

namespace {

constexpr int kPlayerRankRows = 7;

std::string OutsideText(const std::string& what, std::int64_t v, TValueRange r) {
  return what + " " + std::to_string(v) + " outside " + std::to_string(r.Lo) + ".." +
         std::to_string(r.Hi);
}

}  // namespace

TValueRange ConstKeyRange(const TConstKey& key) {
  if (key.Flag) {
    return {0, 1};
  }
  return {IsDivisorKey(key) ? 1 : -kDataValueLimit, kDataValueLimit};
}

TRangeCheck CheckConstRanges(const TQXConstBlock& k) {
  for (const TConstKey& key : ConstKeys) {
    // A flag is read as one byte and every other constant as a 32-bit field at the key's offset.
    const std::int32_t v = ReadRecordField(k, key.Offset, key.Flag ? 1 : sizeof(std::int32_t));
    const TValueRange r = ConstKeyRange(key);
    if (!r.Holds(v)) {
      return {TRangeError::kOutOfRange,
              OutsideText(std::string(key.Section) + "." + key.Name, v, r)};
    }
  }
  return {};
}

TValueRange RankValueRange(int row, int column) {
  // A divisor only where players read it; shots read the power columns of rows 7 and 8.
  const bool divisor = column == kRankDivisorColumn && row < kPlayerRankRows;
  return {divisor ? 1 : -kDataValueLimit, kDataValueLimit};
}

TRangeCheck CheckRankTable(std::span<const std::uint8_t> table) {
  for (int row = 0; row < kRankTableRows; ++row) {
    for (int col = 0; col < kRankTableColumns; ++col) {
      // Values lie row by row, 4 bytes each: row 1 column 2 starts at (1 × 99 + 2) × 4 = 404.
      const std::size_t at = (static_cast<std::size_t>(row) * kRankTableColumns + col) * 4;
      std::int32_t v = 0;
      // A value beyond the end of a short table stays 0, which passes every range except the
      // divisor column of rows 0..6.
      if (at + sizeof(v) <= table.size()) {
        std::memcpy(&v, table.data() + at, sizeof(v));
      }
      const TValueRange r = RankValueRange(row, col);
      if (!r.Holds(v)) {
        return {TRangeError::kOutOfRange,
                OutsideText("rank row " + std::to_string(row) + " column " + std::to_string(col), v,
                            r)};
      }
    }
  }
  return {};
}

}  // namespace qx
