// The readable sources of the data pack, held as text by file name
// ("constants.txt", ...), so a build reads the folder once and tests can
// hand in edited copies.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace qxdata {

// The text of a file the tool reads (a source, the sound banks' stamp) through the game's file
// reader. Throws DataError when it is missing, cannot be read or is larger than any source.
std::string ReadTextFile(const std::filesystem::path& file);

class PackSources {
 public:
  // Reads every file of the folder (not its subfolders). Throws DataError.
  static PackSources ReadFolder(const std::filesystem::path& folder);

  // The text of a source; throws DataError when it is missing.
  const std::string& Text(const std::string& name) const;
  bool Has(const std::string& name) const { return files_.count(name) != 0; }
  void Set(const std::string& name, std::string text) { files_[name] = std::move(text); }

 private:
  std::map<std::string, std::string> files_;
};

}  // namespace qxdata
