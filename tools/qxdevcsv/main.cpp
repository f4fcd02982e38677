// qxdevcsv FOLDER: writes the rank and special-shot tables of FOLDER/data/QXData.nk2 as the
// developer edition's CSV files in FOLDER/data/dbg (QXRankData.csv, QXRankData2.csv,
// QXShootData.csv), so a developer build starts from the shipped tables. The game's CSV
// reader gives the same bytes back.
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

bool Write(const std::filesystem::path& file, const std::string& text) {
  const platform::FileResult written = platform::WriteFileAtomic(
      file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  if (!written.ok()) {
    std::cerr << "qxdevcsv: " << written.reason << '\n';
  }
  return written.ok();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qxdevcsv FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const qx::TGameDataMembers read =
      qx::ReadGameDataMembers({"QXRankdata.vek", "QXRankdata2.vek", "QXShootdata.vek"}, folder);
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
                  Write(dbg / "QXShootData.csv", qx::FormatShotCsv(shots));
  return ok ? 0 : 1;
}
