// A small game-data folder written by the test itself through the archive
// library: the default constants, the hand-made rank, cell and motion tables
// and rosters of the match fixture, in the archives the game-data load reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace qx::test {

struct THandDataPack {
  // Rosters fill this many members (def000 ...).
  int Members = 168;
  // Column 20 of rank row 3 (the dash acceleration's divisor) gets this value when set.
  bool ZeroDivisorRow = false;
  // The special-shot table gets a zero period where a shot divides by it.
  bool ZeroShotPeriod = false;
  // A tuning constant, and a rank value, just outside the range the match can use.
  bool ConstantOutOfRange = false;
  bool RankOutOfRange = false;
  // Writes data/QXData.nk2, data/defteam.nk2 and data/fixteam.nk2 below Folder; the
  // developer edition's build also the loose files it reads the tables from.
  void Write(const std::filesystem::path& folder) const;
};

// Writes data/defteam.nk2 and data/fixteam.nk2 below DataFolder with one member per
// character record (256 bytes each; members def000 ... in order). The member at index
// Misnamed, when given, is stored under another name, so the archive announces it but
// does not hold it.
void WriteRosterArchives(const std::filesystem::path& data_folder,
                         const std::vector<std::vector<uint8_t>>& records, int misnamed = -1);

// A fresh empty folder below the system's temporary folder.
std::filesystem::path FreshTempDir(const char* stem);

}  // namespace qx::test
