/*
 * Loads each regular file that sits directly in a source folder into a map from file name to text.
 * Every read goes through the platform reader with a 64 MiB cap. Text looks a file up by name and
 * throws DataError when it is absent.
 */
#include "pack_sources.h"

#include <system_error>

#include "data_error.h"
#include "platform/file_io.h"

namespace qxdata {
namespace {

// A source table or pose sheet; anything larger is not one of ours.
constexpr std::size_t kMaxSourceBytes = 64u << 20;

}  // namespace

std::string ReadTextFile(const std::filesystem::path& file) {
  const platform::FileBytes read =
      platform::ReadFile(file, kMaxSourceBytes, platform::SizeRule::kRefuse);
  if (!read.ok()) {
    throw DataError(file.string(), 0, "cannot be read: " + read.reason);
  }
  return std::string(read.bytes.begin(), read.bytes.end());
}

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
    // The key is the bare file name. Subfolders and entries that are not regular files are
    // skipped.
    sources.files_[entry.path().filename().string()] = ReadTextFile(entry.path());
  }
  // If the listing cannot be opened, the loop does not run at all. This check turns that into a
  // DataError instead of returning an empty set of sources.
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
