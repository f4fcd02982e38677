// The repository's data-pack sources and small edits of them, for the tests
// of the data tool.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data_pack.h"
#include "pack_sources.h"

namespace qxdata::testing {

// The sources in <source tree>/data-src (QX_SOURCE_DIR names the tree).
PackSources RepoSources();

// Sets one cell of the row whose first cells are `key` (compared cell by
// cell); the row is rewritten with single blanks. Returns its line number,
// or 0 when no row has that key.
int SetCell(PackSources& sources, const std::string& file, const std::vector<std::string>& key,
            const std::string& column, const std::string& value);

// Appends a line; returns its line number.
int AppendLine(PackSources& sources, const std::string& file, const std::string& line);

// Removes the row whose first cells are `key`; false when there is none.
bool DeleteRow(PackSources& sources, const std::string& file, const std::vector<std::string>& key);

// Builds the pack from the repository's sources, writes it below `folder` and
// makes `folder` the program's folder, where the game's loaders look.
DataPack InstallRepoPack(const std::filesystem::path& folder);

// A fresh folder under the temporary folder, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A test suite that plays on the pack built from the repository's sources, written once
// into a scratch folder for the whole suite (Folder()).
class RepoPackSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static const std::filesystem::path& Folder();

 private:
  static ScratchFolder* folder_;
};

}  // namespace qxdata::testing
