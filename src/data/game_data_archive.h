// The game data archive "data\QXData.nk2" (tag "QXDT", version 0.5.0): the
// constant block, the cell and motion tables and the rank and shot tables.
// Loaders open it once, checked, and take their members from that copy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "data/qd_arc.h"
#include "platform/outcome.h"

namespace qx {

inline constexpr char kGameDataArchive[] = "data\\QXData.nk2";

// A game name ("data\x.nk2") below folder, or below the program's folder when
// folder is empty (a headless match names the folder it was loaded from).
std::filesystem::path GameFilePath(const std::filesystem::path& folder, std::string_view game_name);

// Opens the archive from the data folder below folder (see GameFilePath) and
// demands its digest, tag and version; kNone when its members may be read.
QdaResult OpenGameDataArchive(TQDAStream& archive, const std::filesystem::path& folder = {});

// Members of the archive, one per name in the order asked; on failure the
// error of the open or of the first member that failed, and as reason the
// loaders' text naming the archive or that member ("File Not Found : qxini.vek").
struct TGameDataMembers : platform::Outcome<QdaError> {
  std::vector<std::vector<std::uint8_t>> members;
};
TGameDataMembers ReadGameDataMembers(std::initializer_list<std::string_view> names,
                                     const std::filesystem::path& folder = {});

}  // namespace qx
