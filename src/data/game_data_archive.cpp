#include "data/game_data_archive.h"

#include "platform/paths.h"

namespace qx {

QdaError OpenGameDataArchive(TQDAStream& archive) {
  return QdaOpenChecked(archive, platform::DataPath(kGameDataArchive), "QXDT", 0, 5, 0);
}

}  // namespace qx
