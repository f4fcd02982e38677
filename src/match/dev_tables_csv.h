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

#include <span>
#include <string>
#include <string_view>

#include "match/char_rec.h"
#include "match/shot_rec.h"

namespace qx {

void ParseRankCsv(std::string_view Text, std::span<TQXRankRow, kRankRows> Rows);
std::string FormatRankCsv(std::span<const TQXRankRow, kRankRows> Rows);

// Field 0 is the name (at most 9 bytes), field 1 the second name (at most 13), then the
// record's 34 numbers from byte 24 on.
void ParseShotCsv(std::string_view Text, std::span<TQXShotRec, kShotRecCount> Shots);
std::string FormatShotCsv(std::span<const TQXShotRec, kShotRecCount> Shots);

}  // namespace qx
