// qxdevcsv FOLDER: writes every loose file the developer edition reads instead of
// FOLDER/data/QXData.nk2, so a developer build starts from the shipped tables: the rank and
// special-shot tables as CSV files in FOLDER/data/dbg (QXRankData.csv, QXRankData2.csv,
// QXShootData.csv; the game's CSV reader gives the same bytes back), and the cell and motion
// tables as the loose dumps FOLDER/data/QXBMPData.vek and FOLDER/data/QXMotionData.vek.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "data/game_data_archive.h"
#include "match/dev_tables_csv.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace {

template <typename T, size_t N>
void TakeTable(const std::vector<uint8_t>& bytes, T (&table)[N]) {
  std::memset(table, 0, sizeof table);
  std::memcpy(table, bytes.data(), std::min(bytes.size(), sizeof table));
}

bool Write(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
  const platform::FileResult written = platform::WriteFileAtomic(file, bytes);
  if (!written.ok()) {
    std::cerr << "qxdevcsv: " << written.reason << '\n';
  }
  return written.ok();
}

bool Write(const std::filesystem::path& file, const std::string& text) {
  return Write(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qxdevcsv FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const qx::TGameDataMembers read =
      qx::ReadGameDataMembers({"QXRankdata.vek", "QXRankdata2.vek", "QXShootdata.vek",
                               "QXBMPData.vek", "QXMotionData.vek"},
                              folder);
  if (!read.ok()) {
    std::cerr << "qxdevcsv: " << read.reason << '\n';
    return 1;
  }
  qx::TQXRankRow rank[qx::kRankRows];
  qx::TQXRankRow rank2[qx::kRankRows];
  qx::TQXShotRec shots[qx::kShotRecCount];
  TakeTable(read.members[0], rank);
  TakeTable(read.members[1], rank2);
  TakeTable(read.members[2], shots);
  const std::filesystem::path dbg = platform::MapGamePath(folder, "data\\dbg");
  std::error_code ec;
  std::filesystem::create_directories(dbg, ec);
  const bool ok = Write(dbg / "QXRankData.csv", qx::FormatRankCsv(rank)) &&
                  Write(dbg / "QXRankData2.csv", qx::FormatRankCsv(rank2)) &&
                  Write(dbg / "QXShootData.csv", qx::FormatShotCsv(shots)) &&
                  Write(platform::MapGamePath(folder, "data\\QXBMPData.vek"), read.members[3]) &&
                  Write(platform::MapGamePath(folder, "data\\QXMotionData.vek"), read.members[4]);
  return ok ? 0 : 1;
}
