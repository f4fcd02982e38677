// The whole data folder built from the sources: every table checked and
// every file made in memory first, then written, so a source that is refused
// leaves the data folder as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pack_sources.h"

namespace qxdata {

struct PackFile {
  std::string path;  // relative to the program's folder, "data/QXData.nk2"
  std::vector<uint8_t> bytes;
  bool player_owned = false;  // a default that never replaces the player's own file
};

struct DataPack {
  std::vector<PackFile> files;
  std::vector<std::string> notes;  // what was left out and why (shown by the tool)
};

// Builds every file from the sources. Throws DataError naming the source,
// the row and the reason.
DataPack MakeDataPack(const PackSources& sources);

struct WriteReport {
  std::vector<std::string> written;
  std::vector<std::string> kept;  // player files that already existed
};

// Writes the pack below `program_folder`, each file replaced atomically;
// files that belong to the player are written only when missing. Throws
// DataError when a file cannot be written.
WriteReport WriteDataPack(const DataPack& pack, const std::filesystem::path& program_folder);

}  // namespace qxdata
