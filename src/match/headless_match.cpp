/*
 * Owns a full match stack without a screen. The constructor wires the environment to the owned
 * constants, cell tables, scene and global state, then builds the state block, the match objects
 * and the phase machine on top of it. Load must succeed before Start. Start resets the scene and
 * seeds the generator, and Step advances one frame until the match ends. The snapshot calls save
 * or restore the block's state together with the frame count.
 */
#include "match/headless_match.h"

#include "data/random.h"
#include "match/ball.h"
#include "match/game_data_load.h"
#include "match/match_hash.h"

namespace qx {

// The order matters: the block takes Env, the objects take the block, and the run takes both.
THeadlessMatch::THeadlessMatch() {
  Env.Const = &Const.Block;
  Env.GrpData = &Grp;
  Env.SceneData = &Scene;
  Env.Glb = &Glb;
  Block = std::make_unique<TAllObTx>(Env);
  TBallOutputs outputs;
  outputs.Results = &Glb.Records.MatchResult;  // nothing is drawn: no damage numbers
  Objs = std::make_unique<TAllObj>(*Block, Env, MatchBallFactory(outputs));
  Run = std::make_unique<TMatchRun>(*Block, *Objs, Env);
}

THeadlessLoad THeadlessMatch::Load(const std::filesystem::path& data_dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(data_dir / "data", ec)) {
    return {THeadlessLoadError::kNoDataFolder, "no data folder in " + data_dir.string()};
  }
  // The roster shuffle draws from the generator: every load starts it alike.
  RandSeed = 0;
  TGameDataLoader loader(Const, Grp, *Block, Scene, Glb);
  loader.GameFolder = data_dir;
  loader.TeamDataFolder = data_dir / "teamdata";
  const bool ok = loader.LoadGameData();
  // A failed constant load leaves only an error text while LoadGameData still returns true, so
  // both are checked.
  const std::string err = Glb.ErrMsg();
  if (!ok || !err.empty()) {
    return {THeadlessLoadError::kGameDataRefused,
            err.empty() ? "the game data could not be loaded" : err};
  }
  if (!DivisorsPositive(Const.Block)) {
    return {THeadlessLoadError::kBadConstants, "File Ver Err : constants"};
  }
  return {};
}

// The offset added to a ranges from 1 to kRosterTeams - 1, so b never equals a. With 24 teams,
// seed 50 gives a = 2 and b = (2 + 1 + 2 % 23) % 24 = 5.
void THeadlessMatch::TeamsFromSeed(uint32_t seed, int32_t& a, int32_t& b) {
  // Derived from the number itself: nothing outside the match draws from the generator.
  a = static_cast<int32_t>(seed % kRosterTeams);
  b = static_cast<int32_t>((a + 1 + (seed / kRosterTeams) % (kRosterTeams - 1)) % kRosterTeams);
}

void THeadlessMatch::Start(const TMatchSetup& setup) {
  // A fresh TSceneData supplies the option defaults that a negative Level or GameTime keeps.
  Scene = TSceneData();
  Glb.Records.MatchResult = {};  // each match counts from zero, as the match scene starts one
  TQXSceneSettings& s = Scene.Settings;
  s.Mode = mmWatch;
  s.Control = mcBothCpu;
  int32_t a = setup.TeamA;
  int32_t b = setup.TeamB;
  // Each negative side takes its own team from the seed, and a side that was given a team keeps
  // it.
  if (a < 0 || b < 0) {
    int32_t sa = 0;
    int32_t sb = 0;
    TeamsFromSeed(setup.Seed, sa, sb);
    a = a < 0 ? sa : a;
    b = b < 0 ? sb : b;
  }
  s.Team[0] = static_cast<uint8_t>(a % kRosterTeams);
  s.Team[1] = static_cast<uint8_t>(b % kRosterTeams);
  for (int side = 0; side < 2; ++side) {
    for (int m = 0; m < kSideMembers; ++m) {
      s.SlotOfMember[side][m] = m;
      s.MemberOfSlot[side][m] = m;
    }
  }
  if (setup.Level >= 0) {
    Scene.Options[0].ComLevel = setup.Level;
    Scene.Options[1].ComLevel = setup.Level;
  }
  if (setup.GameTime >= 0) {
    Scene.Options[0].GameTime = setup.GameTime;
    Scene.Options[1].GameTime = setup.GameTime;
  }
  Env.DemoMode = false;
  // The seed is set just before Enter, so everything the match draws starts from it.
  RandSeed = setup.Seed;
  Run->Enter();
  frame_ = 0;
  over_ = false;
}

bool THeadlessMatch::Step() {
  return Step(hooks_);
}

// Once the match is over, further calls return true without running the phase machine or counting
// frames.
bool THeadlessMatch::Step(TMatchRunHooks& hooks) {
  if (over_) {
    return true;
  }
  over_ = Run->Step(hooks);
  frame_ += 1;
  return over_;
}

const TQXSnapshot& THeadlessMatch::TakeSnapshot() {
  Block->SnapshotSave(false, frame_);
  return Block->Snapshot;
}

// The snapshot is large, so the copy lives on the heap. It holds the block's snapshot while a
// fresh one is taken and hashed, then is put back.
uint64_t THeadlessMatch::Hash() {
  const auto kept = std::make_unique<TQXSnapshot>(Block->Snapshot);
  const uint64_t hash = SnapshotHash(TakeSnapshot());
  Block->Snapshot = *kept;
  return hash;
}

std::vector<uint8_t> THeadlessMatch::SavePacked() {
  return Block->SnapshotSavePacked(frame_);
}

// A refused packed state leaves the frame count and the over flag unchanged.
bool THeadlessMatch::RestorePacked(const std::vector<uint8_t>& packed) {
  int32_t frame = 0;
  if (!Block->SnapshotLoadPacked(packed, frame).ok()) {
    return false;
  }
  frame_ = frame;
  over_ = false;
  return true;
}

}  // namespace qx
