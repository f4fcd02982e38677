// The configuration file while the game runs. The player may change it with the
// configuration tool at any moment, so the game writes it only while the file still
// holds what the game itself last read or wrote there: a save of the tool is never
// written over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/game_config.h"

namespace qx {

enum class TCfgSave : unsigned char {
  kSaved,
  kChangedOnDisk,  // someone else wrote the file since: it was left as it is
  kFailed,         // the write failed; the old file is untouched
};

class TConfigKeeper {
 public:
  // Reads the record (as LoadConfigFile) and remembers the file as it stood.
  TCfgLoad Load();
  // Writes cfg unless the file changed on disk since the last Load or Save here; the
  // reason when it failed.
  TCfgSave Save(const TQXCfgRec& cfg, std::string* reason);

 private:
  // The file's bytes now; empty when it is missing or unreadable.
  static std::vector<uint8_t> FileNow();

  std::vector<uint8_t> known_;  // the file's bytes as last read or written here
};

}  // namespace qx
