#include "app/scenes/match/match_world.h"

#include "app/net/session_event.h"
#include "data/glb_record.h"
#include "data/scene_data.h"
#include "graphics/alpha32_vek.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/ball.h"
#include "match/game_data_load.h"

namespace qx {

namespace {

constexpr int32_t kIndexSlots = 5;
constexpr uint8_t kDamageNumberKind = 1;  // the colour a hit's damage floats up in

}  // namespace

TMatchWorld::TMatchWorld(TGlobalVEK& glb, TAlpha32VEK* drawer, TSoundService* sound,
                         TGlbConst* shared_const)
    : glb_(glb), drawer_(drawer), const_(shared_const != nullptr ? *shared_const : own_const_) {
  env_.Const = &const_.Block;
  env_.GrpData = &grp_;
  env_.Sound = sound;
  env_.BtlMsg = &btl_msg_;
  env_.Glb = &glb_;
}

TMatchWorld::~TMatchWorld() {
  // The objects point into the block.
  objs_.reset();
  block_.reset();
}

void TMatchWorld::CreateObjects(TSceneData& scene_data) {
  scene_ = &scene_data;
  env_.SceneData = &scene_data;
  block_ = std::make_unique<TAllObTx>(env_);
  block_->DumpFailed = [this](const std::string& file) {
    glb_.AddLog("snapshot dump not written: " + file);
  };
  objs_ = std::make_unique<TAllObj>(*block_, env_, MatchBallFactory(BallOutputs()));
  if (drawer_ == nullptr) {
    return;
  }
  tex_ = std::make_unique<TMatchTextureSet>(*drawer_, glb_, &grp_);
}

TBallOutputs TMatchWorld::BallOutputs() {
  TBallOutputs out;
  out.Results = &glb_.Records.MatchResult;
  // The font is made after the objects, and not at all in a world that draws nothing.
  out.DamagePopUp = [this](int32_t x, int32_t y, int32_t z, int32_t value) {
    if (tex_ != nullptr) {
      tex_->Font.AddNumber(x, y, z, value, kDamageNumberKind);
    }
  };
  return out;
}

void TMatchWorld::ResetCharTextureSlots() {
  if (tex_ != nullptr) {
    for (int32_t i = 0; i < kIndexSlots; ++i) {
      tex_->Chars.SetSlot(i, i);
    }
  }
}

bool TMatchWorld::LoadGameData() {
  if (block_ == nullptr || scene_ == nullptr) {
    return false;
  }
  TGameDataLoader loader(const_, grp_, *block_, *scene_, glb_);
  return loader.LoadGameData();
}

void TMatchWorld::LoadJawsAndAssign() {
  if (tex_ != nullptr && block_ != nullptr) {
    tex_->LoadJawsAndAssign(*block_);
  }
}

void TMatchWorld::LoadAllBody(int32_t team) {
  if (tex_ != nullptr) {
    tex_->Chars.LoadAllBody(team);
  }
}

void TMatchWorld::LoadSingleChar(int32_t slot, int32_t team, int32_t player, int32_t mode) {
  if (tex_ == nullptr || block_ == nullptr || team < 0 || team >= kRosterTeams || player < 0 ||
      player >= kRosterMembers) {
    return;
  }
  // The rows as the body reuse test reads them: B = byte 133, C = byte 131, D = byte 132.
  const TQXCharRec& c = block_->CharTable[team][player];
  tex_->Chars.LoadSingleChar(slot, team, player, c.Face, 0, c.ColourRow3, c.ColourRow1,
                             c.ColourRow2, mode, 0);
}

uint8_t TMatchWorld::MatchPhase() const {
  return block_ != nullptr ? block_->BallRec.Phase : 0;
}

void TMatchWorld::ReloadBattleMessages() {
  btl_msg_.Reload();
}

void TMatchWorld::ShuffleRostersAndAssign() {
  if (block_ == nullptr) {
    return;
  }
  if (tex_ == nullptr) {
    block_->ShuffleRosters(nullptr);
    return;
  }
  TCharFaceLoader faces(tex_->Chars);
  block_->ShuffleRosters(&faces);
  block_->AssignCharTextures(faces);
}

void TMatchWorld::ReloadMatchTextures() {
  if (tex_ != nullptr && block_ != nullptr && scene_ != nullptr) {
    qx::ReloadMatchTextures(tex_->Chars, tex_->Shared, *block_, *scene_);
  }
}

void TMatchLoadDispatcher::Dispatch() {
  if (TakeSessionEvent(glb_.Net.RsvEv) != TReservedEvent::kLoadEnd) {
    return;
  }
  world_.ReloadMatchTextures();
  // The load-end notice: the waiting scene moves on to the match. Offline nobody else
  // has to report the end of the load.
  glb_.Net.NetEvents.SyncStarted.store(1);
  glb_.Net.NetEvents.LoadEndSeen.store(1);
}

}  // namespace qx
