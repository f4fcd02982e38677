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

#include "match/headless_match.h"

namespace qx::fuzz {

// Stops the run with a message: a broken promise is a finding like a crash.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void Require(bool holds, const char* what) {
  if (!holds) {
    Fail(what);
  }
}

// The folder that holds data/: QX_FUZZ_DATA, else ./fuzz-data.
inline std::filesystem::path DataFolder() {
  const char* dir = std::getenv("QX_FUZZ_DATA");
  return dir != nullptr && *dir != '\0' ? std::filesystem::path(dir) : "fuzz-data";
}

// A match with the game data loaded, made on first use and kept for the process.
inline THeadlessMatch& LoadedMatch() {
  static const std::unique_ptr<THeadlessMatch> match = [] {
    auto m = std::make_unique<THeadlessMatch>();
    std::string why;
    if (!m->Load(DataFolder(), why)) {
      std::fprintf(stderr, "no game data (%s): set QX_FUZZ_DATA to a `qxdata build` folder\n",
                   why.c_str());
      std::exit(2);
    }
    return m;
  }();
  return *match;
}

// A folder of this process's own below the temporary folder, made on first use.
inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path d =
        std::filesystem::temp_directory_path() / ("qx-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace qx::fuzz
