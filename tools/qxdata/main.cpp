// qxdata: builds the game's data folder from the readable sources in data-src.
//
//   qxdata build OUTDIR [--src DIR]
//   qxdata check [--src DIR]
//
// OUTDIR plays the program's folder: the pack goes to OUTDIR/data. The
// player's own files there (configuration, options, records, team folders)
// are never replaced. "check" builds everything in memory and writes
// nothing. Any failure prints one line with the reason and exits 1.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "data_error.h"
#include "data_pack.h"
#include "pack_sources.h"

#ifndef QXDATA_SOURCE_DIR
#define QXDATA_SOURCE_DIR "data-src"
#endif

namespace {

int Usage() {
  std::fprintf(stderr, "usage: qxdata build OUTDIR [--src DIR] | qxdata check [--src DIR]\n");
  return 2;
}

// The sources of the tree the tool was built from, else "data-src" here.
std::string DefaultSourceFolder() {
  std::error_code ec;
  if (std::filesystem::is_directory(QXDATA_SOURCE_DIR, ec)) {
    return QXDATA_SOURCE_DIR;
  }
  return "data-src";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    return Usage();
  }
  const std::string command = argv[1];
  const bool build = command == "build";
  if ((!build && command != "check") || (build && argc < 3)) {
    return Usage();
  }
  const std::string out = build ? argv[2] : "";
  std::string src = DefaultSourceFolder();
  for (int i = build ? 3 : 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--src" && i + 1 < argc) {
      src = argv[++i];
    } else {
      return Usage();
    }
  }
  try {
    const qxdata::PackSources sources = qxdata::PackSources::ReadFolder(src);
    const qxdata::DataPack pack = qxdata::MakeDataPack(sources);
    for (const std::string& note : pack.notes) {
      std::printf("qxdata: note: %s\n", note.c_str());
    }
    if (!build) {
      std::printf("qxdata: the sources in %s are sound\n", src.c_str());
      return 0;
    }
    const qxdata::WriteReport report = qxdata::WriteDataPack(pack, out);
    for (const std::string& kept : report.kept) {
      std::printf("qxdata: kept the player's %s\n", kept.c_str());
    }
    std::printf("qxdata: wrote %zu files below %s\n", report.written.size(), out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qxdata: %s\n", e.what());
    return 1;
  }
  return 0;
}
