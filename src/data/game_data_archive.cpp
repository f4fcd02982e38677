#include "data/game_data_archive.h"

#include "platform/paths.h"

namespace qx {

bool OpenGameDataArchive(TQDAStream& archive, std::string& error) {
  const QdaError opened =
      QdaOpenChecked(archive, platform::DataPath(kGameDataArchive), "QXDT", 0, 5, 0);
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
