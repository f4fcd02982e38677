// Scratch program folders and data archives for the data-table tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qx::testing_tables {

// A fresh empty folder that plays the program's folder while it lives
// (platform::ProgramFolder() points at it); removed afterwards.
class ScratchProgramFolder {
 public:
  ScratchProgramFolder();
  ~ScratchProgramFolder();
  ScratchProgramFolder(const ScratchProgramFolder&) = delete;
  ScratchProgramFolder& operator=(const ScratchProgramFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes bytes to a file below the folder, making its folders.
  void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
};

using Members = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// Writes "data/QXData.nk2" below the folder with the given members (tag and
// versions as the game demands unless given otherwise).
void WriteQxData(const ScratchProgramFolder& folder, const Members& members, bool compress = true,
                 const std::string& tag = "QXDT", std::uint8_t v1 = 5);

// The bytes of a value.
template <typename T>
std::vector<std::uint8_t> BytesOf(const T& value) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
  return std::vector<std::uint8_t>(p, p + sizeof(T));
}

}  // namespace qx::testing_tables
