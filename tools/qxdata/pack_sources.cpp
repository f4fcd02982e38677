#include "pack_sources.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "data_error.h"

namespace qxdata {

PackSources PackSources::ReadFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    throw DataError(folder.string(), 0, "source folder not found");
  }
  PackSources sources;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) {
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
      throw DataError(entry.path().string(), 0, "cannot be read");
    }
    sources.files_[entry.path().filename().string()] = text.str();
  }
  if (ec) {
    throw DataError(folder.string(), 0, "cannot be listed: " + ec.message());
  }
  return sources;
}

const std::string& PackSources::Text(const std::string& name) const {
  const auto it = files_.find(name);
  if (it == files_.end()) {
    throw DataError(name, 0, "source file missing");
  }
  return it->second;
}

}  // namespace qxdata
