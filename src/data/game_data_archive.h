// The game data archive "data\QXData.nk2" (tag "QXDT", version 0.5.0): the
// constant block, the cell and motion tables and the rank and shot tables.
// Loaders open it once, checked, and take their members from that copy.
#pragma once

#include "data/qd_arc.h"

namespace qx {

inline constexpr char kGameDataArchive[] = "data\\QXData.nk2";

// Opens the archive from the data folder and demands its digest, tag and
// version; kNone when its members may be read.
QdaError OpenGameDataArchive(TQDAStream& archive);

}  // namespace qx
