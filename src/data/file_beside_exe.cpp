/*
 * Fills a fixed-size buffer from a file in the program's folder, zeroing it first so a missing or
 * short file never leaves stale bytes behind.
 */
#include "data/file_beside_exe.h"

#include <algorithm>
#include <string>

#include "data/display_log.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace qx {

bool ReadFileBesideExe(std::string_view name, std::span<uint8_t> buffer) {
  std::fill(buffer.begin(), buffer.end(), uint8_t{0});
  const std::filesystem::path file = platform::DataPath(name);
  const platform::FileBytes read =
      file.empty() ? platform::FileBytes{{platform::FileError::kMissing, "no program folder"}, {}}
                   : platform::ReadFile(file, buffer.size(), platform::SizeRule::kPrefix);
  if (!read.ok()) {
    // "が見つかりません" (not found) in Shift-JIS.
    DisplayLog().Add(std::string(name) +
                     "\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1");
    return false;
  }
  std::copy(read.bytes.begin(), read.bytes.end(), buffer.begin());
  return read.bytes.size() == buffer.size();
}

}  // namespace qx
