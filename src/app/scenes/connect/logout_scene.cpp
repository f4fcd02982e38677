/*
 * Takes the room down as three session events posted 20 frames apart, driven by stage_ and
 * wait_count_, and then returns to the connection menu.
 */
#include "app/scenes/connect/logout_scene.h"

#include "app/net/room_net.h"
#include "app/net/session_event.h"
#include "app/scenes/team_screens/team_screen.h"
#include "data/glb_record.h"

namespace qx {

namespace {

constexpr int32_t kStatusRow = 14;
constexpr int32_t kTextVariant = 0;
constexpr int32_t kBeforeFirst = 0;
constexpr int32_t kReleased = 1;
constexpr int32_t kClosed = 2;

}  // namespace

TQXLogoutScene::TQXLogoutScene(const TSceneLinks& links, const TMenuServices& services,
                               TRoomNet* room)
    : TBaseScene(links, scLogout, services), room_(room) {
  Enter();
}

void TQXLogoutScene::Enter() {
  TBaseScene::Enter();
  stage_ = kBeforeFirst;
}

void TQXLogoutScene::Log(const char* line) {
  if (room_ != nullptr) {
    room_->AddRoomLog(line);
  }
}

void TQXLogoutScene::Step() {
  TGenScene::Step();
  if (glb_ == nullptr) {
    return;
  }
  std::atomic<uint8_t>& rsv_ev = glb_->Net.RsvEv;
  if (stage_ == kBeforeFirst) {
    PostSessionEvent(rsv_ev, TReservedEvent::kASync);
    Log("Glb.RsvEv := reASync;");
    // Trace: the first step posts kASync; the count reaches 0 on the 21st step, which posts
    // kDirClose, and the 41st step posts kRoomClose.
    wait_count_ = kStepFrames;
    stage_ = kReleased;
    return;
  }
  if (wait_count_ > 0) {
    --wait_count_;
  }
  if (wait_count_ != 0) {
    return;
  }
  if (stage_ == kReleased) {
    PostSessionEvent(rsv_ev, TReservedEvent::kDirClose);
    Log("Glb.RsvEv := reDirClose;");
    wait_count_ = kStepFrames;
    stage_ = kClosed;
    return;
  }
  PostSessionEvent(rsv_ev, TReservedEvent::kRoomClose);
  Log("Glb.RsvEv := reRoomClose;");
  // CutFlag is cleared because the login scene sends a set CutFlag straight back to scLogout.
  glb_->Net.NetEvents.CutFlag.store(0);
  next_scene_no_ = scLogin;
}

void TQXLogoutScene::Draw() {
  TGenScene::Draw();
  if (glb_ == nullptr) {
    return;
  }
  const uint8_t kind = glb_->Net.ConnectionChoice.load();
  DrawBand(kMenuLayer, kind <= ckDirect ? kind : uint8_t{ckOffline});
  // The status line shown depends on whether LeaveFlag is set.
  const bool left = glb_->Net.NetEvents.LeaveFlag.load() != 0;
  DrawMenuLine(Sjis(left ? "せつだんします…" : "せつぞくがきれました"), kStatusRow, kMenuTextLayer,
               0, false, kTextVariant);
}

}  // namespace qx
