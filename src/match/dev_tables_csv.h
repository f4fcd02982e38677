// The developer edition's comma-separated rank and special-shot tables
// ("data\dbg\QXRankData.csv", "data\dbg\QXShootData.csv"): read into the
// tables the archives would give, and written from them, so a table goes out
// to a file and back byte for byte.
//
// Lines are cut at 511 characters; a line starting with "/" is a comment and
// an empty line is skipped; every other line is one record, in file order.
// Records beyond the table and fields beyond a record are ignored; missing
// ones are zero; a field that is not a whole 32-bit number counts as 0.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "match/char_rec.h"
#include "match/shot_rec.h"

namespace qx {

// The developer edition's table files, in the game's own spelling.
inline constexpr const char* kDevRankCsv = "data\\dbg\\QXRankData.csv";
inline constexpr const char* kDevRank2Csv = "data\\dbg\\QXRankData2.csv";
inline constexpr const char* kDevShotCsv = "data\\dbg\\QXShootData.csv";

void ParseRankCsv(std::string_view Text, std::span<TQXRankRow, kRankRows> Rows);
std::string FormatRankCsv(std::span<const TQXRankRow, kRankRows> Rows);

// Field 0 is the name (at most 9 bytes), field 1 the second name (at most 13), then the
// record's 34 numbers from byte 24 on. The writer keeps whole Shift-JIS characters within
// those limits, so a name that fills its field comes back one character shorter.
void ParseShotCsv(std::string_view Text, std::span<TQXShotRec, kShotRecCount> Shots);
std::string FormatShotCsv(std::span<const TQXShotRec, kShotRecCount> Shots);

// The members of "data\QXData.nk2" whose tables the developer edition reads from loose
// files instead, each as the archive holds it.
struct TDevTableMembers {
  std::span<const uint8_t> Constants;   // "qxini.vek"
  std::span<const uint8_t> Constants2;  // "qxini2.vek"
  std::span<const uint8_t> Rank;        // "QXRankdata.vek"
  std::span<const uint8_t> Rank2;       // "QXRankdata2.vek"
  std::span<const uint8_t> Shots;       // "QXShootdata.vek"
  std::span<const uint8_t> Cells;       // "QXBMPData.vek"
  std::span<const uint8_t> Motions;     // "QXMotionData.vek"
};

struct TDevLooseFile {
  const char* Name;  // the game's own name, below the program's folder
  std::vector<uint8_t> Bytes;
};

// Every loose file the developer edition reads in place of the archive's tables: the tuning
// constants as its ini files, the rank and special-shot tables as CSV files (the reader above
// gives the same bytes back) and the cell and motion tables as they stand. A member shorter than
// its table reads as zeros past its end, as the loaders read it.
std::vector<TDevLooseFile> DevLooseFiles(const TDevTableMembers& members);

}  // namespace qx
