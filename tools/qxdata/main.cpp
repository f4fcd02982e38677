// qxdata: builds the game's data folder from the readable sources in data-src.
//
//   qxdata build OUTDIR [--src DIR] [--sound-font FILE]
//   qxdata check [--src DIR]
//
// OUTDIR plays the program's folder: the pack goes to OUTDIR/data, the sound
// banks (from DIR/sound, only when those sources changed) to OUTDIR/data/wav. The
// player's own files there (configuration, options, records, team folders)
// are never replaced. "check" builds everything in memory and writes
// nothing. Any failure prints one line with the reason and exits 1.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "data_error.h"
#include "data_pack.h"
#include "pack_sources.h"
#include "sound_banks.h"

#ifndef QXDATA_SOURCE_DIR
#define QXDATA_SOURCE_DIR "data-src"
#endif

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: qxdata build OUTDIR [--src DIR] [--sound-font FILE] | qxdata check [--src "
               "DIR]\n");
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

void WriteSoundBanks(const qxdata::SoundSources& sources, const std::string& out,
                     const qxdata::SoundBuildOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  const qxdata::SoundBuildReport banks = qxdata::BuildSoundBanks(sources, out, options);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (banks.rebuilt) {
    std::printf("qxdata: made %zu sound bank files in %.1f s\n", banks.files, seconds);
  } else {
    std::printf("qxdata: the sound banks are up to date\n");
  }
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
  qxdata::SoundBuildOptions sound;
  for (int i = build ? 3 : 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--src" && i + 1 < argc) {
      src = argv[++i];
    } else if (build && std::string(argv[i]) == "--sound-font" && i + 1 < argc) {
      sound.sound_font = argv[++i];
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
    // The sound sources are read and checked before anything is written.
    const std::filesystem::path soundSrc = std::filesystem::path(src) / "sound";
    std::optional<qxdata::SoundSources> soundSources;
    if (std::filesystem::is_directory(soundSrc)) {
      soundSources = qxdata::ReadSoundSources(soundSrc, sound);
      qxdata::CheckTableSounds(sources, *soundSources);
    } else {
      std::printf("qxdata: note: %s has no sound sources; the sound banks are left alone\n",
                  src.c_str());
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
    if (soundSources) {
      WriteSoundBanks(*soundSources, out, sound);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qxdata: %s\n", e.what());
    return 1;
  }
  return 0;
}
