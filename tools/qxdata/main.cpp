// qxdata: builds the game's data folder from the readable sources in data-src.
//
//   qxdata build OUTDIR [--src DIR]
//
// OUTDIR plays the program's folder: the pack goes to OUTDIR/data. The
// player's own files there (configuration, options, records, team folders)
// are never replaced. Any failure prints one line with the reason and exits 1.
#include <cstdio>
#include <exception>
#include <string>

#include "data_error.h"
#include "data_pack.h"
#include "pack_sources.h"

#ifndef QXDATA_SOURCE_DIR
#define QXDATA_SOURCE_DIR "data-src"
#endif

namespace {

int Usage() {
  std::fprintf(stderr, "usage: qxdata build OUTDIR [--src DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::string(argv[1]) != "build") {
    return Usage();
  }
  std::string out = argv[2];
  std::string src = QXDATA_SOURCE_DIR;
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "--src" && i + 1 < argc) {
      src = argv[++i];
    } else {
      return Usage();
    }
  }
  try {
    const qxdata::PackSources sources = qxdata::PackSources::ReadFolder(src);
    const qxdata::DataPack pack = qxdata::MakeDataPack(sources);
    const qxdata::WriteReport report = qxdata::WriteDataPack(pack, out);
    for (const std::string& kept : report.kept) {
      std::printf("qxdata: kept the player's %s\n", kept.c_str());
    }
    for (const std::string& note : pack.notes) {
      std::printf("qxdata: note: %s\n", note.c_str());
    }
    std::printf("qxdata: wrote %zu files below %s\n", report.written.size(), out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qxdata: %s\n", e.what());
    return 1;
  }
  return 0;
}
