// A whole match without a screen or speakers: the game data loaded from a
// folder that holds data/, computer against computer, stepped frame by frame
// through the same phase machine the match scene runs. The qxsim tool, the
// tests and the benchmarks drive matches through it; qxsim's command line and
// driver live with the tool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/glb_const.h"
#include "data/glb_record.h"
#include "data/grp_data.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/match_env.h"
#include "match/match_run.h"
#include "platform/outcome.h"

namespace qx {

struct TMatchSetup {
  uint32_t Seed = 0;
  int32_t TeamA = -1;  // 0..23; -1: chosen from the seed
  int32_t TeamB = -1;
  int32_t Level = -1;     // computer level 0..4 of both sides; -1: the option default
  int32_t GameTime = -1;  // game-time index 0..16; -1: the option default (10 minutes)
};

// Why a data folder was refused for a headless match.
enum class THeadlessLoadError : uint8_t {
  kNone = 0,
  kNoDataFolder,     // no data/ below the folder
  kGameDataRefused,  // the game-data load failed (the reason is the game's error text)
  kBadConstants,     // the constants hold a divisor that is not positive
};
using THeadlessLoad = platform::Outcome<THeadlessLoadError>;

class THeadlessMatch {
 public:
  THeadlessMatch();
  THeadlessMatch(const THeadlessMatch&) = delete;
  THeadlessMatch& operator=(const THeadlessMatch&) = delete;

  // Loads the game data below DataDir (the folder that holds data/); the program's folder
  // stays where it is. Fails with a one-line reason when the folder is refused.
  THeadlessLoad Load(const std::filesystem::path& data_dir);

  // A new match: the option defaults, both sides CPU, the teams and level, the seed.
  void Start(const TMatchSetup& setup);
  // One frame; true once the match is over (450 frames after the whistle).
  bool Step();
  // The same frame with the caller's hooks (a run that plays the match's sounds).
  bool Step(TMatchRunHooks& hooks);

  // Saves the current state into the block's snapshot (Block->Snapshot), as a
  // resynchronisation does, and returns that snapshot.
  const TQXSnapshot& TakeSnapshot();
  // FNV-1a of a plain snapshot of the current state; the block's snapshot stays as it was.
  uint64_t Hash();
  // Packed snapshot of the current state, and its restore (false when refused).
  std::vector<uint8_t> SavePacked();
  bool RestorePacked(const std::vector<uint8_t>& packed);

  int32_t Frame() const { return frame_; }
  bool Over() const { return over_; }
  // Winning side 0 or 1, 2 a draw, -1 none yet.
  int32_t Winner() const { return Block->BallRec.Winner; }
  static void TeamsFromSeed(uint32_t seed, int32_t& a, int32_t& b);

  TGlbConst Const{TGlbConst::NoLoad{}};
  TGrpData Grp;
  TSceneData Scene;
  TGlobalVEK Glb{TGlobalVEK::NoFile{}};
  TMatchEnv Env;
  std::unique_ptr<TAllObTx> Block;
  std::unique_ptr<TAllObj> Objs;
  std::unique_ptr<TMatchRun> Run;

 private:
  TMatchRunHooks hooks_;
  int32_t frame_ = 0;
  bool over_ = false;
};

}  // namespace qx
