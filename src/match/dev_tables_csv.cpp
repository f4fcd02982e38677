/*
 * Converts the developer edition's tables between the raw bytes an archive member holds and
 * comma-separated text. ReadRecords splits text into records of fields. The parsers zero a whole
 * table and then fill it from those records in order. The formatters write a leading "/" comment
 * line, then one record per row with CRLF endings, in the form the parsers read back.
 * DevLooseFiles copies each archive member into a local table and renders all of them as the list
 * of loose files.
 */
#include "match/dev_tables_csv.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "data/game_text.h"
#include "data/glb_const.h"
#include "data/nk_hashed_string_list.h"

namespace qx {

namespace {

// Anything past 511 characters is dropped before fields are split, so the fields at the end of an
// overlong line read as missing, that is as zero.
constexpr size_t kMaxLine = 511;
// 396 bytes divided by 4 gives 99 columns. It is used only in the written comment line.
constexpr size_t kRankColumns = sizeof(TQXRankRow) / sizeof(int32_t);
// One byte less than the field keeps a terminating zero, since PutText writes into a zeroed record
// and never writes a terminator itself.
constexpr size_t kShotNameBytes = sizeof(TQXShotRec::Name) - 1;
constexpr size_t kShotName2Bytes = sizeof(TQXShotRec::Name2) - 1;
// Every byte from Attack to the end of the record is read and written as one flat array of int32
// values. With the values starting at byte 24, that is 34 numbers.
constexpr size_t kShotValuesAt = offsetof(TQXShotRec, Attack);
constexpr size_t kShotValues = (sizeof(TQXShotRec) - kShotValuesAt) / sizeof(int32_t);
constexpr char kComment = '/';

using TRecord = std::vector<std::string_view>;

// The comment test runs after the cut, so a "/" at the start of a line always skips the whole
// line. A trailing comma yields an empty last field, and "a,,b" gives three fields. Every kept
// record has at least one field.
std::vector<TRecord> ReadRecords(std::string_view Text) {
  std::vector<TRecord> records;
  for (std::string_view line : SplitTextLines(Text)) {
    line = line.substr(0, kMaxLine);
    if (line.empty() || line.front() == kComment) {
      continue;
    }
    TRecord fields;
    size_t start = 0;
    for (size_t comma; (comma = line.find(',', start)) != std::string_view::npos;
         start = comma + 1) {
      fields.push_back(line.substr(start, comma - start));
    }
    fields.push_back(line.substr(start));
    records.push_back(std::move(fields));
  }
  return records;
}

// std::from_chars takes an optional minus sign but no plus sign or spaces. So " 5", "+5", "12x",
// an empty field and a value outside int32 all give 0.
int32_t Number(std::string_view Field) {
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(Field.data(), Field.data() + Field.size(), value);
  return ec == std::errc() && end == Field.data() + Field.size() ? value : 0;
}

// Stops at whichever ends first, Out or the record. The entries it does not reach keep what they
// held, which is zero in both callers.
void PutNumbers(const TRecord& Fields, size_t First, std::span<int32_t> Out) {
  for (size_t i = 0; i < Out.size() && First + i < Fields.size(); ++i) {
    Out[i] = Number(Fields[First + i]);
  }
}

// Out must already be zero-filled. Only up to MaxBytes bytes are copied, so the byte after them
// stays the terminator.
void PutText(std::string_view Field, char* Out, size_t MaxBytes) {
  const size_t n = std::min(Field.size(), MaxBytes);
  std::memcpy(Out, Field.data(), n);  // the rest stays zero: the terminating zero
}

// Each value is preceded by a comma so it can follow a name field. The rank writer strips the
// first comma off.
void AppendNumbers(std::string& Out, std::span<const int32_t> Values) {
  for (const int32_t v : Values) {
    Out += ',';
    Out += std::to_string(v);
  }
}

// The length stops at the first zero byte, or at MaxBytes if the field holds none.
std::string_view TextOf(const char* Field, size_t MaxBytes) {
  return {Field, strnlen(Field, MaxBytes)};
}

// The longest start of a Shift-JIS text that fits max_bytes without splitting a character:
// a name that fills its whole field (five double-byte characters in ten bytes) does not fit
// the reader's limit, and half a character would garble whatever is drawn after it.
std::string_view WholeCharacters(std::string_view text, size_t max_bytes) {
  // A lead byte takes its trail byte with it. With max_bytes 9, five double-byte characters end at
  // 8. A lead byte that is the last byte of text is dropped.
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + (IsSjisLeadByte(static_cast<uint8_t>(text[end])) ? 2 : 1);
    if (next > max_bytes || next > text.size()) {
      break;
    }
    end = next;
  }
  return text.substr(0, end);
}

// A member shorter than its table leaves the rest zero; a longer one is cut.
template <typename T>
void TakeTable(std::span<const uint8_t> member, T& table) {
  // Zeroing first means a short member leaves the rest of the table zero, and only the bytes the
  // table holds are copied.
  static_assert(std::is_trivially_copyable_v<T>);
  std::memset(static_cast<void*>(&table), 0, sizeof table);
  std::memcpy(static_cast<void*>(&table), member.data(), std::min(member.size(), sizeof table));
}

std::vector<uint8_t> BytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

}  // namespace

// Every row is cleared first, so a missing record gives a zero row. Record r fills row r, and
// records past the ninth are ignored.
void ParseRankCsv(std::string_view Text, std::span<TQXRankRow, kRankRows> Rows) {
  std::fill(Rows.begin(), Rows.end(), TQXRankRow{});
  const std::vector<TRecord> records = ReadRecords(Text);
  for (size_t r = 0; r < Rows.size() && r < records.size(); ++r) {
    PutNumbers(records[r], 0, Rows[r].Col);
  }
}

std::string FormatRankCsv(std::span<const TQXRankRow, kRankRows> Rows) {
  // The first line starts with "/", so ParseRankCsv skips it on reading.
  std::string out = "/ rank rows: " + std::to_string(kRankColumns) + " columns each\r\n";
  for (const TQXRankRow& row : Rows) {
    std::string line;
    AppendNumbers(line, row.Col);
    // Drops the comma that AppendNumbers puts before the first value.
    out += line.substr(1) + "\r\n";
  }
  return out;
}

// Field 0 always exists because ReadRecords pushes at least one field per record. The numbers
// start at field 2, and a record with no numbers leaves them zero.
void ParseShotCsv(std::string_view Text, std::span<TQXShotRec, kShotRecCount> Shots) {
  std::fill(Shots.begin(), Shots.end(), TQXShotRec{});
  const std::vector<TRecord> records = ReadRecords(Text);
  for (size_t s = 0; s < Shots.size() && s < records.size(); ++s) {
    const TRecord& fields = records[s];
    TQXShotRec& shot = Shots[s];
    PutText(fields[0], shot.Name, kShotNameBytes);
    if (fields.size() > 1) {
      PutText(fields[1], shot.Name2, kShotName2Bytes);
    }
    int32_t values[kShotValues] = {};
    PutNumbers(fields, 2, values);
    // The values are written through the raw bytes from Attack on, mirroring how FormatShotCsv
    // reads them.
    std::memcpy(reinterpret_cast<char*>(&shot) + kShotValuesAt, values, sizeof values);
  }
}

std::string FormatShotCsv(std::span<const TQXShotRec, kShotRecCount> Shots) {
  std::string out = "/ name,second name," + std::to_string(kShotValues) + " values\r\n";
  for (const TQXShotRec& shot : Shots) {
    int32_t values[kShotValues];
    std::memcpy(values, reinterpret_cast<const char*>(&shot) + kShotValuesAt, sizeof values);
    // Each name is cut to whole characters within the limits the reader accepts, so reading the
    // text back gives the same bytes, apart from a name that filled its whole field.
    out += std::string(WholeCharacters(TextOf(shot.Name, sizeof shot.Name), kShotNameBytes)) + ',' +
           std::string(WholeCharacters(TextOf(shot.Name2, sizeof shot.Name2), kShotName2Bytes));
    AppendNumbers(out, values);
    out += "\r\n";
  }
  return out;
}

// Each member is copied into a zero-filled local table, so a short member formats as trailing
// zeros. The cell and motion members are passed on byte for byte without going through a table.
std::vector<TDevLooseFile> DevLooseFiles(const TDevTableMembers& members) {
  TQXConstBlock constants;
  TQXConstBlock constants2;
  TQXRankRow rank[kRankRows];
  TQXRankRow rank2[kRankRows];
  TQXShotRec shots[kShotRecCount];
  TakeTable(members.Constants, constants);
  TakeTable(members.Constants2, constants2);
  TakeTable(members.Rank, rank);
  TakeTable(members.Rank2, rank2);
  TakeTable(members.Shots, shots);
  std::vector<TDevLooseFile> files;
  files.push_back({ConstIniName(0), BytesOf(ConstIniText(constants))});
  files.push_back({ConstIniName(1), BytesOf(ConstIniText(constants2))});
  files.push_back({kDevRankCsv, BytesOf(FormatRankCsv(rank))});
  files.push_back({kDevRank2Csv, BytesOf(FormatRankCsv(rank2))});
  files.push_back({kDevShotCsv, BytesOf(FormatShotCsv(shots))});
  files.push_back({"data\\QXBMPData.vek", {members.Cells.begin(), members.Cells.end()}});
  files.push_back({"data\\QXMotionData.vek", {members.Motions.begin(), members.Motions.end()}});
  return files;
}

}  // namespace qx
