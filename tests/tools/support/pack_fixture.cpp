/*
 * Gives tests the repository's pack sources, line-level edits of their table text and packs
 * written to disk. Edits split the text into lines, cut each line at '#' and split it on
 * whitespace, take the first non-empty line as the header and find rows by their leading cells;
 * the edited text is rejoined and stored back with Set. ScratchFolder makes a temporary folder and
 * removes it on destruction, and RepoPackSuite writes one pack into such a folder per suite.
 */
#include "tools/support/pack_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <system_error>

#include "platform/paths.h"

namespace qxdata::testing {

namespace {

// getline drops each newline; a final line without one is still kept, and a trailing newline adds
// no empty entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  return lines;
}

// Every line, the last included, gets a newline, so text that lacked a final newline gains one
// after any edit.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    out += l;
    out += '\n';
  }
  return out;
}

// Everything from the first '#' on is dropped, so blank and comment-only lines yield no cells and
// callers skip them.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line.substr(0, line.find('#')));
  std::string cell;
  while (in >> cell) {
    cells.push_back(cell);
  }
  return cells;
}

// The key is a prefix of the row: {"2"} matches a row "2 0 ...", and an empty key matches any row.
bool Matches(const std::vector<std::string>& cells, const std::vector<std::string>& key) {
  if (cells.size() < key.size()) {
    return false;
  }
  for (size_t i = 0; i < key.size(); ++i) {
    if (cells[i] != key[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

PackSources RepoSources() {
  const char* root = std::getenv("QX_SOURCE_DIR");
  return PackSources::ReadFolder(std::filesystem::path(root != nullptr ? root : ".") / "data-src");
}

int SetCell(PackSources& sources, const std::string& file, const std::vector<std::string>& key,
            const std::string& column, const std::string& value) {
  std::vector<std::string> lines = Lines(sources.Text(file));
  std::vector<std::string> header;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> cells = Cells(lines[i]);
    if (cells.empty()) {
      continue;
    }
    if (header.empty()) {
      header = cells;
      continue;
    }
    if (!Matches(cells, key)) {
      continue;
    }
    // When the column is missing from the header or past the row's last cell, nothing changes, yet
    // the row is still rewritten and its line number returned.
    for (size_t c = 0; c < header.size() && c < cells.size(); ++c) {
      if (header[c] == column) {
        cells[c] = value;
      }
    }
    std::string row;
    for (const std::string& cell : cells) {
      row += (row.empty() ? "" : " ") + cell;
    }
    // The rewritten row loses its original spacing and any trailing '#' comment, because Cells cut
    // it off.
    lines[i] = row;
    sources.Set(file, Join(lines));
    // i indexes the raw lines, so the 1-based number counts blank and comment lines too; only the
    // first matching row is changed.
    return static_cast<int>(i) + 1;
  }
  return 0;
}

int AppendLine(PackSources& sources, const std::string& file, const std::string& line) {
  std::vector<std::string> lines = Lines(sources.Text(file));
  lines.push_back(line);
  sources.Set(file, Join(lines));
  // The size after the push is the appended line's 1-based number.
  return static_cast<int>(lines.size());
}

bool DeleteRow(PackSources& sources, const std::string& file, const std::vector<std::string>& key) {
  std::vector<std::string> lines = Lines(sources.Text(file));
  bool header = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> cells = Cells(lines[i]);
    if (cells.empty()) {
      continue;
    }
    if (header) {
      header = false;
      continue;
    }
    if (Matches(cells, key)) {
      // Only the first matching row is removed; returning right after the erase means i is never
      // used on the shortened vector.
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      sources.Set(file, Join(lines));
      return true;
    }
  }
  return false;
}

DataPack InstallRepoPack(const std::filesystem::path& folder) {
  DataPack pack = MakeDataPack(RepoSources());
  WriteDataPack(pack, folder);
  // The program folder is process-wide and stays set after this returns.
  platform::SetProgramFolder(folder);
  return pack;
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qxdata-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place; when it fails, path_ stays empty.
  if (::mkdtemp(pattern.data()) != nullptr) {
    path_ = pattern;
  }
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

ScratchFolder* RepoPackSuite::folder_ = nullptr;

void RepoPackSuite::SetUpTestSuite() {
  // Folder() dereferences folder_, so it is valid only between this setup and the suite's
  // teardown.
  folder_ = new ScratchFolder;
  WriteDataPack(MakeDataPack(RepoSources()), folder_->Path());
}

void RepoPackSuite::TearDownTestSuite() {
  delete folder_;
  folder_ = nullptr;
}

const std::filesystem::path& RepoPackSuite::Folder() {
  return folder_->Path();
}

}  // namespace qxdata::testing
