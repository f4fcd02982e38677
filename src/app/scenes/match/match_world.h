// The game's match data objects and their loaders: the tuning constants, the
// cell and motion tables, the match-state block with its objects, the shared
// and character texture sets, the court background, the text drawer and the
// battle messages. The scene controller builds and loads them at start-up;
// the match scene draws through the art they make.
#pragma once

#include <cstdint>
#include <memory>

#include "app/net/session_dispatcher_api.h"
#include "app/scene/scene_world.h"
#include "app/scenes/match/match_art.h"
#include "data/btl_msg.h"
#include "data/glb_const.h"
#include "data/grp_data.h"
#include "match/ball.h"
#include "match/match_env.h"

namespace qx {

class TAllObj;
class TAlpha32VEK;
class TGlobalVEK;
class TSoundService;

class TMatchWorld final : public TSceneWorld {
 public:
  // Drawer may be null: a run that draws nothing creates no textures. SharedConst: the
  // game's one constant table (saved when the game ends); null: a table of the world's own.
  TMatchWorld(TGlobalVEK& glb, TAlpha32VEK* drawer, TSoundService* sound,
              TGlbConst* shared_const = nullptr);
  ~TMatchWorld() override;

  void CreateObjects(TSceneData& scene_data) override;
  TAllObTx* AllObTx() override { return block_.get(); }
  void ResetCharTextureSlots() override;
  bool LoadGameData() override;
  void LoadJawsAndAssign() override;
  void LoadAllBody(int32_t team) override;
  void LoadSingleChar(int32_t slot, int32_t team, int32_t player, int32_t mode) override;
  uint8_t MatchPhase() const override;
  void ReloadBattleMessages() override;

  // The attract demo's rosters: shuffled (regional edition) and registered with the
  // character textures again.
  void ShuffleRostersAndAssign();
  // The two sides' players and the court of the coming match (session event "load end").
  void ReloadMatchTextures();
  // The match's pictures, or null when nothing is drawn.
  TMatchTextureArt* Art() { return tex_ != nullptr ? &tex_->Art : nullptr; }
  // The texture sets and their drawer, or null when nothing is drawn.
  TMatchTextureSet* Textures() { return tex_.get(); }
  TAlpha32VEK* Drawer() { return drawer_; }

 private:
  // What the ball counts into (this match's result blocks) and shows (damage numbers).
  TBallOutputs BallOutputs();

  TGlobalVEK& glb_;
  TAlpha32VEK* drawer_;
  TSceneData* scene_ = nullptr;
  TGlbConst own_const_{TGlbConst::NoLoad{}};
  TGlbConst& const_;
  TGrpData grp_;
  TBtlMsg btl_msg_;
  TMatchEnv env_;
  std::unique_ptr<TAllObTx> block_;
  std::unique_ptr<TAllObj> objs_;
  std::unique_ptr<TMatchTextureSet> tex_;
};

// The stand-in dispatcher of runs without online play (tests, benchmarks, a game built
// without the online code): serves the load end before a match by loading the match
// textures; any other event needs a room and is dropped, as nothing could serve it.
class TMatchLoadDispatcher final : public TSessionDispatcher {
 public:
  TMatchLoadDispatcher(TGlobalVEK& glb, TMatchWorld& world) : glb_(glb), world_(world) {}
  void Dispatch() override;

 private:
  TGlobalVEK& glb_;
  TMatchWorld& world_;
};

}  // namespace qx
