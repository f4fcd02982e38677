// The text tables the data pack is written in. One row a line; the first line
// that is not empty or a comment names the columns; "#" starts a comment that
// runs to the end of the line; cells are separated by blanks, and a cell in
// double quotes may hold blanks. Every row must have one cell per column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qxdata {

struct TableRow {
  int line = 0;                    // line number in the source file, from 1
  std::vector<std::string> cells;  // one per column
};

class TextTable {
 public:
  // Parses `text`; `file` names the source in error texts. Throws DataError.
  static TextTable Parse(std::string file, std::string_view text);

  const std::string& File() const { return file_; }
  const std::vector<TableRow>& Rows() const { return rows_; }

  // Index of a column; throws DataError when the table lacks it.
  int Column(std::string_view name) const;

  // A cell as an integer in [lo, hi] (decimal, or hex with 0x); throws
  // DataError naming the row, the column and the allowed range.
  int64_t Int(const TableRow& row, int column, int64_t lo, int64_t hi) const;
  int64_t Int(const TableRow& row, std::string_view column, int64_t lo, int64_t hi) const;
  const std::string& Text(const TableRow& row, std::string_view column) const;

  // Notes `row` as the one that gives `what` (`seen_line` 0: not given yet);
  // throws DataError when an earlier row gave it already.
  void Once(const TableRow& row, int& seen_line, const std::string& what) const;

  // Throws DataError for `row` with `reason`.
  [[noreturn]] void Fail(const TableRow& row, const std::string& reason) const;
  [[noreturn]] void Fail(const std::string& reason) const;

 private:
  std::string file_;
  int header_line_ = 0;
  std::vector<std::string> columns_;
  std::vector<TableRow> rows_;
};

}  // namespace qxdata
