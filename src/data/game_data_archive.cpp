#include "data/game_data_archive.h"

#include "platform/paths.h"

namespace qx {

std::filesystem::path GameFilePath(const std::filesystem::path& folder,
                                   std::string_view game_name) {
  return folder.empty() ? platform::DataPath(game_name) : platform::MapGamePath(folder, game_name);
}

bool OpenGameDataArchive(TQDAStream& archive, std::string& error,
                         const std::filesystem::path& folder) {
  const QdaError opened =
      QdaOpenChecked(archive, GameFilePath(folder, kGameDataArchive), "QXDT", 0, 5, 0);
  if (opened != QdaError::kNone) {
    error = QdaFailText(opened, kGameDataArchive);
    return false;
  }
  return true;
}

bool ReadArchiveMember(const TQDAStream& archive, std::string_view member,
                       std::vector<std::uint8_t>& out, std::string& error) {
  QdaBytes got = archive.GetStream(member);
  if (!got.ok()) {
    error = QdaFailText(got.error, member);
    return false;
  }
  out = std::move(got.bytes);
  return true;
}

}  // namespace qx
