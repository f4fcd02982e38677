#include "text_table.h"

#include <charconv>

#include "data_error.h"

namespace qxdata {

namespace {

// Splits one line into cells; false when a quote is left open.
bool SplitLine(std::string_view line, std::vector<std::string>& cells) {
  // A quoted cell runs to the next quote, with no escape, so it can hold blanks and '#' but not a
  // quote. An unquoted cell stops at a blank or '#', so "a#b" gives cell a followed by a comment.
  cells.clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') {
      break;
    }
    std::string cell;
    if (c == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) {
        return false;
      }
      cell.assign(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
             line[i] != '#') {
        cell.push_back(line[i]);
        ++i;
      }
    }
    cells.push_back(std::move(cell));
  }
  return true;
}

}  // namespace

TextTable TextTable::Parse(std::string file, std::string_view text) {
  TextTable table;
  table.file_ = std::move(file);
  // Editors on some systems start UTF-8 files with a byte-order mark.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.substr(0, kBom.size()) == kBom) {
    text.remove_prefix(kBom.size());
  }
  // After a final newline pos reaches text.size(); that last empty piece is read as an empty line
  // and ends the loop.
  int line_no = 0;
  size_t pos = 0;
  std::vector<std::string> cells;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    const std::string_view line = text.substr(pos, end - pos);
    ++line_no;
    pos = end + 1;
    if (!SplitLine(line, cells)) {
      throw DataError(table.file_, line_no, "a quote is not closed");
    }
    // Lines with only blanks or a comment are skipped but still counted, so row line numbers match
    // the file.
    if (cells.empty()) {
      if (end == text.size()) {
        break;
      }
      continue;
    }
    if (table.columns_.empty()) {
      table.columns_ = cells;
      table.header_line_ = line_no;
      // Duplicate names are refused because Column returns only the first match.
      for (size_t a = 0; a < cells.size(); ++a) {
        for (size_t b = a + 1; b < cells.size(); ++b) {
          if (cells[a] == cells[b]) {
            throw DataError(table.file_, line_no, "column \"" + cells[a] + "\" is named twice");
          }
        }
      }
    } else {
      if (cells.size() != table.columns_.size()) {
        throw DataError(table.file_, line_no,
                        "row has " + std::to_string(cells.size()) + " cells, the table has " +
                            std::to_string(table.columns_.size()) + " columns");
      }
      table.rows_.push_back(TableRow{line_no, cells});
    }
    if (end == text.size()) {
      break;
    }
  }
  if (table.columns_.empty()) {
    throw DataError(table.file_, 0, "no column names");
  }
  return table;
}

int TextTable::Column(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i] == name) {
      return static_cast<int>(i);
    }
  }
  throw DataError(file_, header_line_, "missing column \"" + std::string(name) + "\"");
}

int64_t TextTable::Int(const TableRow& row, int column, int64_t lo, int64_t hi) const {
  // at() throws std::out_of_range for a column index outside the row.
  const std::string& cell = row.cells.at(static_cast<size_t>(column));
  std::string_view digits = cell;
  bool negative = false;
  // The sign is removed by hand because from_chars accepts no '+' and, in hex, the sign comes
  // before the 0x; "-0x10" parses as 16 and is negated to -16.
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  int base = 10;
  // Requiring more than two characters keeps a bare "0x" decimal, so it fails as not a whole
  // number.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // Empty digits, a value too large for int64_t and any trailing character all fail here.
  if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) {
    Fail(row, columns_[static_cast<size_t>(column)] + " \"" + cell + "\" is not a whole number");
  }
  if (negative) {
    value = -value;
  }
  if (value < lo || value > hi) {
    Fail(row, columns_[static_cast<size_t>(column)] + " " + std::to_string(value) + " is outside " +
                  std::to_string(lo) + ".." + std::to_string(hi));
  }
  return value;
}

int64_t TextTable::Int(const TableRow& row, std::string_view column, int64_t lo, int64_t hi) const {
  return Int(row, Column(column), lo, hi);
}

const std::string& TextTable::Text(const TableRow& row, std::string_view column) const {
  return row.cells.at(static_cast<size_t>(Column(column)));
}

void TextTable::Fail(const TableRow& row, const std::string& reason) const {
  throw DataError(file_, row.line, reason);
}

void TextTable::Fail(const std::string& reason) const {
  throw DataError(file_, 0, reason);
}

// Row lines start at 1, so 0 can mean "not given"; the first row that gives `what` records its
// line here.
void TextTable::Once(const TableRow& row, int& seen_line, const std::string& what) const {
  if (seen_line != 0) {
    Fail(row, what + " already given on line " + std::to_string(seen_line));
  }
  seen_line = row.line;
}

}  // namespace qxdata
