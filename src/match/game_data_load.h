// The game-data load of the scene controller: the tuning constants, the
// rosters (the roster archive and, in the edition that has them, the user's
// team files), the rank table, the special-shot table and the cell and motion
// tables, each from its checked archive below the game's folder. A failed
// step leaves its text in the global state's error message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "data/data_ranges.h"

namespace qx {

class TAllObTx;
class TGlbConst;
class TGrpData;
class TGlobalVEK;
class TSceneData;

class TGameDataLoader {
 public:
  TGameDataLoader(TGlbConst& glb_const, TGrpData& grp, TAllObTx& block, TSceneData& scene,
                  TGlobalVEK& glb);

  // The whole load in order; true when every step succeeded.
  bool LoadGameData();
  // The rosters from "data\defteam.nk2" (or "data\fixteam.nk2" where the user's teams exist).
  bool QXCharDataLoad();
  // The user's team files below "teamdata" (always true; a bad file is skipped with a log line).
  bool QXQXCHDataLoad();
  // The rank table; rows whose divisor column is not positive are refused.
  bool QXRankDataLoad();
  // The special-shot table; a table the shots could not use is refused.
  bool QXShootDataLoad();

  // The folder that holds data/ (empty: the program's folder); LoadGameData hands it to the
  // constant and cell tables it loads.
  std::filesystem::path GameFolder;
  // Where "teamdata" lies (the program's folder unless a test says otherwise).
  std::filesystem::path TeamDataFolder;

 private:
  // A table's check: ok when usable, else why it is refused.
  using TTableCheck = std::function<TRangeCheck(std::span<const uint8_t>)>;
  using TCsvParse = std::function<void(std::string_view, std::span<uint8_t>)>;
  // The table from the archive member; the developer edition reads the CSV file instead.
  bool LoadTableMember(const char* loader, const char* member, std::span<uint8_t> target,
                       const TTableCheck& check, const char* csv, const TCsvParse& parse);
  // Developer edition: the table from its CSV file (a missing file answers false without
  // an error text), checked, then written to `member` beside the program.
  bool LoadTableCsv(const char* loader, const char* csv, const char* member,
                    std::span<uint8_t> target, const TTableCheck& check, const TCsvParse& parse);

  TGlbConst& const_;
  TGrpData& grp_;
  TAllObTx& block_;
  TSceneData& scene_;
  TGlobalVEK& glb_;
};

// True when a roster character's ability bytes are in the ranges the match indexes
// tables with (colour rows 0..31, ratings 0..15, levels 0..6, special shots 0..22).
bool CharRecordInRange(const uint8_t* record256);

}  // namespace qx
