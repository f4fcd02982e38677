// qxdevcsv FOLDER: writes every loose file the developer edition reads instead of
// FOLDER/data/QXData.nk2, so a developer build starts from the shipped tables: the tuning
// constants as FOLDER/data/dbg/qx.ini and qx2.ini, the rank and special-shot tables as CSV
// files in FOLDER/data/dbg (QXRankData.csv, QXRankData2.csv, QXShootData.csv; the game's CSV
// reader gives the same bytes back), and the cell and motion tables as the loose dumps
// FOLDER/data/QXBMPData.vek and FOLDER/data/QXMotionData.vek.
// Files that exist are replaced, so this also brings edited tables back to the archive's.
#include <filesystem>
#include <iostream>
#include <system_error>

#include "data/game_data_archive.h"
#include "match/dev_tables_csv.h"
#include "platform/file_io.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qxdevcsv FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const qx::TGameDataMembers read =
      qx::ReadGameDataMembers({"qxini.vek", "qxini2.vek", "QXRankdata.vek", "QXRankdata2.vek",
                               "QXShootdata.vek", "QXBMPData.vek", "QXMotionData.vek"},
                              folder);
  if (!read.ok()) {
    std::cerr << "qxdevcsv: " << read.reason << '\n';
    return 1;
  }
  const auto& m = read.members;
  for (const qx::TDevLooseFile& file :
       qx::DevLooseFiles({m[0], m[1], m[2], m[3], m[4], m[5], m[6]})) {
    const std::filesystem::path target = platform::MapGamePath(folder, file.Name);
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    const platform::FileResult written = platform::WriteFileAtomic(target, file.Bytes);
    if (!written.ok()) {
      std::cerr << "qxdevcsv: " << written.reason << '\n';
      return 1;
    }
  }
  return 0;
}
