/*
 * Shared steps of the match set-up screens: BeginStep runs the base step and ends the frame early
 * when links are missing or the connection was cut, the confirm methods set ready_, decided_ and
 * waiting_for_peers_, and CountDown then runs wait_count_ down while decided_ is set.
 */
#include "app/scene/setup_scene.h"

#include "app/scene/scene_input.h"
#include "data/glb_record.h"
#include "match/all_ob_tx.h"
#include "match/match_env.h"
#include "sound_input/sound_service.h"

namespace qx {

void TSetupScene::Enter() {
  TBaseScene::Enter();
  waiting_for_peers_ = false;
}

bool TSetupScene::Linked() const {
  return all_ob_tx_ != nullptr && all_ob_tx_->Env.SceneData != nullptr && glb_ != nullptr;
}

TSceneData& TSetupScene::Data() const {
  return *all_ob_tx_->Env.SceneData;
}

bool TSetupScene::BeginStep() {
  TBaseScene::Step();
  if (!Linked()) {
    return false;
  }
  // A cut connection takes precedence this frame: the scene asks for scLogout, and the false
  // return tells the caller to do nothing more.
  if (glb_->Net.NetEvents.CutFlag.load() != 0) {
    next_scene_no_ = scLogout;
    return false;
  }
  return true;
}

void TSetupScene::Confirm(bool online) {
  if (online) {
    waiting_for_peers_ = true;
    ready_ = 1;
  } else {
    decided_ = 1;
  }
}

void TSetupScene::TakeHostReady() {
  ready_ = 1;
  waiting_for_peers_ = true;
}

void TSetupScene::FollowHost(int32_t wait) {
  ready_ = 1;
  // Only the first order counts: once decided_ is set, a later host order keeps the wait_count_
  // already running.
  if (decided_ == 0) {
    decided_ = 1;
    wait_count_ = wait;
  }
}

bool TSetupScene::DecidesSide(int32_t member, int32_t side) const {
  return side >= 0 && side < 2 &&
         glb_->Room.SlotToMember[static_cast<size_t>(side)] == static_cast<uint32_t>(member);
}

void TSetupScene::CountDown() {
  if (decided_ != 0 && wait_count_ > 0) {
    --wait_count_;
  }
}

void TSetupScene::SideSound(int32_t side) {
  if (services_.Sound != nullptr) {
    services_.Sound->PlaySSESide(0, side);
  }
}

void TSetupScene::Effect() {
  if (services_.Sound != nullptr) {
    services_.Sound->RequestSSE(0);
  }
}

bool TSetupScene::RightClicked(int32_t member) const {
  return member >= 0 && member == Room().OwnSlot() && mouse_locked_ == 0 &&
         services_.Input != nullptr && services_.Input->Mouse(member).RightClick != 0;
}

}  // namespace qx
