// The data pack the tests that play the game start from. The build makes it once with
// qxdata (target qx_test_pack); each test copies it into a program folder of its own, so
// the cases that ctest runs side by side never share files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

namespace qx::test {

inline std::filesystem::path BuiltPack() {
  // Tests run in the build folder.
  return std::filesystem::current_path() / "test_pack";
}

// Copies the built pack (its data and manual folders) into `folder`.
inline void CopyBuiltPack(const std::filesystem::path& folder) {
  ASSERT_TRUE(std::filesystem::is_directory(BuiltPack() / "data"))
      << BuiltPack() << " holds no pack: build the target qx_test_pack";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::filesystem::copy(BuiltPack(), folder,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing,
                        error);
  ASSERT_FALSE(error) << "copying " << BuiltPack() << " to " << folder << ": " << error.message();
}

}  // namespace qx::test
