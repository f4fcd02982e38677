// The game data archive "data\QXData.nk2" (tag "QXDT", version 0.5.0): the
// constant block, the cell and motion tables and the rank and shot tables.
// Loaders open it once, checked, and take their members from that copy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/qd_arc.h"

namespace qx {

inline constexpr char kGameDataArchive[] = "data\\QXData.nk2";

// A game name ("data\x.nk2") below folder, or below the program's folder when
// folder is empty (a headless match names the folder it was loaded from).
std::filesystem::path GameFilePath(const std::filesystem::path& folder, std::string_view game_name);

// Opens the archive from the data folder below folder (see GameFilePath) and
// demands its digest, tag and version. False with the loaders' failure text
// ("File Not Found : " when it is missing, "File Ver Err : " when it is refused).
bool OpenGameDataArchive(TQDAStream& archive, std::string& error,
                         const std::filesystem::path& folder = {});

// One member of an opened archive. False with "File Not Found : " + member
// when it is absent, "File Ver Err : " + member when it is refused.
bool ReadArchiveMember(const TQDAStream& archive, std::string_view member,
                       std::vector<std::uint8_t>& out, std::string& error);

}  // namespace qx
