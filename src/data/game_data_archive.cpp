#include "data/game_data_archive.h"

#include "platform/paths.h"

namespace qx {

QdaError OpenGameDataArchive(TQDAStream& archive) {
  return QdaOpenChecked(archive, platform::DataPath(kGameDataArchive), "QXDT", 0, 5, 0);
}

TGameDataMembers ReadGameDataMembers(std::initializer_list<std::string_view> names) {
  TGameDataMembers result;
  TQDAStream archive;
  const QdaError opened = OpenGameDataArchive(archive);
  if (opened != QdaError::kNone) {
    result.error = opened;
    result.reason = QdaFailText(opened, kGameDataArchive);
    return result;
  }
  for (const std::string_view name : names) {
    QdaBytes read = archive.GetStream(name);
    if (!read.ok()) {
      result.error = read.error;
      result.reason = QdaFailText(read.error, name);
      result.members.clear();
      return result;
    }
    result.members.push_back(std::move(read.bytes));
  }
  return result;
}

}  // namespace qx
