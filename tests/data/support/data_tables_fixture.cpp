/*
 * Implements the scratch program folder and the archive writer for the data-table tests. The
 * constructor makes a unique, empty temporary folder with a "data" subfolder and points the
 * program folder at it. The destructor unsets it and deletes the folder. WriteQxData packs named
 * members into an archive and stores it as data/QXData.nk2 inside that folder.
 */
#include "data/support/data_tables_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <fstream>
#include <span>

#include "data/qd_arc.h"
#include "platform/paths.h"

namespace qx::testing_tables {

ScratchProgramFolder::ScratchProgramFolder() {
  // The process id keeps names apart across processes running at once, and the atomic counter
  // keeps them apart within one process.
  static std::atomic<int> serial{0};
  path_ = std::filesystem::temp_directory_path() /
          ("qx_tables_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
  // Clears anything left by an earlier run that got the same process id and serial.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_ / "data");
  platform::SetProgramFolder(path_);
}

ScratchProgramFolder::~ScratchProgramFolder() {
  // The program folder is unset before deletion so no later code resolves paths into a removed
  // folder. The error_code overload keeps the destructor from throwing.
  platform::SetProgramFolder({});
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void ScratchProgramFolder::Write(const std::string& relative,
                                 const std::vector<std::uint8_t>& bytes) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << file;
}

void WriteQxData(const ScratchProgramFolder& folder, const Members& members, bool compress,
                 const std::string& tag, std::uint8_t v1) {
  std::vector<QdaMember> list;
  for (const auto& [name, bytes] : members) {
    // The spans borrow the members' bytes, so members must stay alive until QdaWriteArchive
    // returns.
    list.push_back({name, std::span<const std::uint8_t>(bytes)});
  }
  const QdaBytes archive = QdaWriteArchive(tag, 0, v1, 0, compress, list);
  ASSERT_TRUE(archive.ok()) << archive.reason;
  folder.Write("data/QXData.nk2", archive.bytes);
}

}  // namespace qx::testing_tables
