// qxdevcsv FOLDER: writes the rank and special-shot tables of FOLDER/data/QXData.nk2 as the
// developer edition's CSV files in FOLDER/data/dbg (QXRankData.csv, QXRankData2.csv,
// QXShootData.csv), so a developer build starts from the shipped tables. The game's CSV
// reader gives the same bytes back.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "data/game_data_archive.h"
#include "data/qd_arc.h"
#include "match/dev_tables_csv.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace {

template <typename T, size_t N>
bool ReadTable(qx::TQDAStream& archive, const char* member, T (&table)[N]) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!qx::ReadArchiveMember(archive, member, bytes, error)) {
    std::cerr << "qxdevcsv: " << error << '\n';
    return false;
  }
  std::memset(table, 0, sizeof table);
  std::memcpy(table, bytes.data(), std::min(bytes.size(), sizeof table));
  return true;
}

bool Write(const std::filesystem::path& file, const std::string& text) {
  const platform::FileResult written = platform::WriteFileAtomic(
      file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  if (!written.ok) {
    std::cerr << "qxdevcsv: " << written.reason << '\n';
  }
  return written.ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qxdevcsv FOLDER\n";
    return 2;
  }
  platform::SetProgramFolder(argv[1]);
  qx::TQDAStream archive;
  std::string error;
  if (!qx::OpenGameDataArchive(archive, error)) {
    std::cerr << "qxdevcsv: " << error << '\n';
    return 1;
  }
  qx::TQXRankRow rank[qx::kRankRows];
  qx::TQXRankRow rank2[qx::kRankRows];
  qx::TQXShotRec shots[qx::kShotRecCount];
  if (!ReadTable(archive, "QXRankdata.vek", rank) ||
      !ReadTable(archive, "QXRankdata2.vek", rank2) ||
      !ReadTable(archive, "QXShootdata.vek", shots)) {
    return 1;
  }
  const std::filesystem::path dbg = platform::DataPath("data\\dbg");
  std::error_code ec;
  std::filesystem::create_directories(dbg, ec);
  const bool ok = Write(dbg / "QXRankData.csv", qx::FormatRankCsv(rank)) &&
                  Write(dbg / "QXRankData2.csv", qx::FormatRankCsv(rank2)) &&
                  Write(dbg / "QXShootData.csv", qx::FormatShotCsv(shots));
  return ok ? 0 : 1;
}
