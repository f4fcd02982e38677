// The qxsim command line: what to play and what to print.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qx {

struct TSimArgs {
  std::filesystem::path DataDir;
  uint32_t Seed = 0;
  bool HaveSeed = false;
  int32_t TeamA = -1, TeamB = -1;
  int32_t Level = -1;
  int64_t Frames = -1;
  int64_t HashEvery = 0;
  int64_t RestoreAt = -1;
  int64_t PngEvery = 0;
  std::filesystem::path PngOut;
  // Where the restore's snapshot dumps go; empty: none are written.
  std::filesystem::path DumpDir;
  // Where the match's sound goes as a WAVE file; empty: played without sound.
  std::filesystem::path Wav;
  // --volume: the music and effect volumes (percent) of --wav; -1: the data pack's
  // configuration's.
  int32_t MusicVolume = -1;
  int32_t EffectVolume = -1;
  // --help: print the usage and play nothing.
  bool Help = false;
};

// The command line's one-line summary.
std::string SimUsage();

// Reads the arguments after the program name; false with a one-line reason (or the usage).
bool ParseSimArgs(const std::vector<std::string>& args, TSimArgs& out, std::string& why);

}  // namespace qx
