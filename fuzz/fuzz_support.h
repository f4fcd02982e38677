// Shared set-up of the fuzz targets that run the game's own code: the game
// data folder (QX_FUZZ_DATA, filled by `qxdata build`), a match loaded from it
// once per process, a scratch folder, and the check that stops the run.
#pragma once

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_check.h"
#include "match/headless_match.h"

namespace qx::fuzz {

// The folder that holds data/: QX_FUZZ_DATA, else ./fuzz-data.
inline std::filesystem::path DataFolder() {
  const char* dir = std::getenv("QX_FUZZ_DATA");
  return dir != nullptr && *dir != '\0' ? std::filesystem::path(dir) : "fuzz-data";
}

// A match with the game data loaded, made on first use and kept for the process.
inline THeadlessMatch& LoadedMatch() {
  static const std::unique_ptr<THeadlessMatch> match = [] {
    auto m = std::make_unique<THeadlessMatch>();
    if (const THeadlessLoad loaded = m->Load(DataFolder()); !loaded.ok()) {
      std::fprintf(stderr, "no game data (%s): set QX_FUZZ_DATA to a `qxdata build` folder\n",
                   loaded.reason.c_str());
      std::exit(2);
    }
    return m;
  }();
  return *match;
}

// A folder of this process's own, made on first use and removed at exit. Memory-backed where
// the system has /dev/shm: the targets that save files flush them to the disk on every run.
inline const std::filesystem::path& ScratchFolder() {
  struct TFolder {
    std::filesystem::path Path;
    TFolder() {
      std::error_code ec;
      const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
      Path = base / ("qx-fuzz-" + std::to_string(::getpid()));
      std::filesystem::create_directories(Path);
    }
    ~TFolder() {
      std::error_code ec;
      std::filesystem::remove_all(Path, ec);
    }
  };
  static const TFolder folder;
  return folder.Path;
}

}  // namespace qx::fuzz
