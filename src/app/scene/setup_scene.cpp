#include "app/scene/setup_scene.h"

#include "app/scene/scene_input.h"
#include "data/glb_record.h"
#include "match/all_ob_tx.h"
#include "match/match_env.h"
#include "sound_input/sound_service.h"

namespace qx {

bool TSetupScene::Linked() const {
  return AllObTx != nullptr && AllObTx->Env.SceneData != nullptr && Glb != nullptr;
}

TSceneData& TSetupScene::Data() const {
  return *AllObTx->Env.SceneData;
}

bool TSetupScene::BeginStep() {
  TBaseScene::Step();
  if (!Linked()) {
    return false;
  }
  if (Glb->NetEvents.CutFlag.load() != 0) {
    NextSceneNo = scLogout;
    return false;
  }
  return true;
}

void TSetupScene::Confirm(bool online) {
  if (online) {
    Flag2 = 1;  // waiting for the room
    Ready = 1;
  } else {
    Decided = 1;
  }
}

void TSetupScene::FollowHost(int32_t wait) {
  Ready = 1;
  if (Decided == 0) {
    Decided = 1;
    WaitCount = wait;
  }
}

void TSetupScene::CountDown() {
  if (Decided != 0 && WaitCount > 0) {
    --WaitCount;
  }
}

void TSetupScene::SideSound(int32_t side) {
  if (Services.Sound != nullptr) {
    Services.Sound->PlaySSESide(0, side);
  }
}

void TSetupScene::Effect() {
  if (Services.Sound != nullptr) {
    Services.Sound->RequestSSE(0);
  }
}

bool TSetupScene::RightClicked(int32_t member) const {
  return member >= 0 && member == Room().OwnSlot() && MouseLocked == 0 &&
         Services.Input != nullptr && Services.Input->Mouse(member).RightClick != 0;
}

}  // namespace qx
