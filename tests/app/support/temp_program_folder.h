// A fresh program folder (with its "data" folder) for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "platform/paths.h"

namespace qx::test {

class TTempProgramFolder {
 public:
  TTempProgramFolder() {
    std::random_device rd;
    // Two random numbers are joined to make a clash with another test's folder unlikely.
    Path = std::filesystem::temp_directory_path() /
           ("qx_app_test_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(Path / "data");
    // Saved so the destructor can restore the folder that was in use before this one.
    previous_ = platform::ProgramFolder();
    platform::SetProgramFolder(Path);
  }
  ~TTempProgramFolder() {
    platform::SetProgramFolder(previous_);
    // The error-code overload reports a failed removal in ec instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  // Copying is deleted so that only one object restores the folder and removes the directory.
  TTempProgramFolder(const TTempProgramFolder&) = delete;
  TTempProgramFolder& operator=(const TTempProgramFolder&) = delete;

  std::filesystem::path Path;

 private:
  std::filesystem::path previous_;
};

}  // namespace qx::test
