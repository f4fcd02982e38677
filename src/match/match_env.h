// The services a match reads besides its own state: the tuning constants, the
// game data tables, the match settings, the two sides' pads, the sound service
// and the battle messages. The scene that runs the match fills one of these from
// the global state; tests fill it from hand-made tables. Nothing here is owned.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qx {

struct TQXConstBlock;
class TGrpData;
class TSceneData;
class TDIVEK;
class TSoundService;
class TBtlMsg;
class TGlobal;

struct TMatchEnv {
  const TQXConstBlock* Const = nullptr;  // tuning constants, read at each use
  TGrpData* GrpData = nullptr;           // cell and motion tables
  TSceneData* SceneData = nullptr;       // match settings and option records
  std::array<TDIVEK*, 2> Pads{};         // the input object of each side (null: neutral)
  TSoundService* Sound = nullptr;        // null plays nothing
  TBtlMsg* BtlMsg = nullptr;             // battle-message queue, cleared after a restore
  bool DemoMode = false;                 // the attract demo is running
  TGlobal* Glb = nullptr;                // the global state; its error text names bad motions
  std::string ErrorText;                 // the last such text, also kept here for headless runs
};

}  // namespace qx
