/*
 * Resolves game file names against a chosen folder or the program's folder, opens the data archive
 * with its tag and version check, and reads a list of members from that one open copy, all or
 * nothing.
 */
#include "data/game_data_archive.h"

#include "platform/paths.h"

namespace qx {

std::filesystem::path GameFilePath(const std::filesystem::path& folder,
                                   std::string_view game_name) {
  return folder.empty() ? platform::DataPath(game_name) : platform::MapGamePath(folder, game_name);
}

QdaResult OpenGameDataArchive(TQDAStream& archive, const std::filesystem::path& folder) {
  return QdaOpenChecked(archive, GameFilePath(folder, kGameDataArchive), "QXDT", 0, 5, 0);
}

TGameDataMembers ReadGameDataMembers(std::initializer_list<std::string_view> names,
                                     const std::filesystem::path& folder) {
  TGameDataMembers result;
  TQDAStream archive;
  const QdaResult opened = OpenGameDataArchive(archive, folder);
  if (!opened.ok()) {
    result.error = opened.error;
    result.reason = QdaFailText(opened.error, kGameDataArchive);
    return result;
  }
  for (const std::string_view name : names) {
    QdaBytes read = archive.GetStream(name);
    if (!read.ok()) {
      result.error = read.error;
      result.reason = QdaFailText(read.error, name);
      // Members read before the failure are dropped, so a caller gets either every member asked
      // for or none.
      result.members.clear();
      return result;
    }
    result.members.push_back(std::move(read.bytes));
  }
  return result;
}

}  // namespace qx
