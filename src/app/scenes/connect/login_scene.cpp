/*
 * Runs the connection menu as a per-frame state machine over the flags in glb_->Net. Step handles
 * the sync countdown and a cut connection first, posts the window request on the first step, and
 * then StepConnected picks the lobby login, the menu, or the wait for a build or join. Confirm
 * turns a choice into a posted event plus Request.Create, and while RequestBusy is set that value
 * routes steps to WaitCreate or WaitJoin. Draw reads the same flags to choose a status line or the
 * menu.
 */
#include "app/scenes/connect/login_scene.h"

#include "app/net/session_event.h"
#include "app/scene/scene_input.h"
#include "app/scenes/team_screens/team_screen.h"
#include "data/glb_links.h"
#include "data/glb_record.h"
#include "graphics/sheet_places.h"
#include "sound_input/di_vek.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

constexpr int32_t kMenuBgm = 0;
constexpr int32_t kCursorSound = 0;
constexpr int32_t kItemX = 232;
// Rows of the three items, 16 pixels apart; the pointer and the lobby's room count use the same
// rows.
constexpr int32_t kItemY[TQXLoginScene::kItems] = {72, 88, 104};
constexpr int32_t kPointerX = 224;
constexpr int32_t kRoomCountX = 288;
constexpr int32_t kHeadingRow = 2;
constexpr int32_t kStatusRow = 14;
constexpr int32_t kBannerRow = 13;
constexpr int32_t kBannerCycle = 16;  // the banner blinks over this many frames
constexpr int32_t kBannerLit = 8;     // the first frames of a cycle in variant 1
constexpr int32_t kLit = 0;           // colour variant of the chosen item
constexpr int32_t kUnlit = 1;
constexpr int32_t kItemCells = 1;
constexpr int32_t kItemBuild = 0;
constexpr int32_t kItemJoin = 1;
constexpr int32_t kItemBack = 2;
constexpr uint8_t kCreate = 1;

void Post(TGlobalVEK& glb, TReservedEvent event) {
  PostSessionEvent(glb.Net.RsvEv, event);
}

}  // namespace

TQXLoginScene::TQXLoginScene(const TSceneLinks& links, const TMenuServices& services)
    : TBaseScene(links, scLogin, services) {
  Enter();
}

void TQXLoginScene::Enter() {
  TBaseScene::Enter();
  started_ = false;
  leaving_ = false;
  menu_cursor_ = 0;
  join_frames_ = 0;
  if (glb_ != nullptr) {
    // This clear drops every flag left by an earlier visit, so callers that must keep a flag, such
    // as GiveUpJoin and Menu, store it after calling Enter.
    glb_->Net.NetEvents.Clear();
  }
}

bool TQXLoginScene::Lobby() const {
  return glb_->Net.ConnectionChoice.load() == ckLobby;
}

bool TQXLoginScene::AnyConfirm() const {
  const TMenuPad pad{InputForPlayer(0)};
  return pad.Pressed(kButton1) || pad.Pressed(kButton2) || pad.Pressed(kButton3) ||
         (services_.Input != nullptr && services_.Input->Mouse(0).LeftClick != 0);
}

void TQXLoginScene::CursorSound() {
  if (services_.Sound != nullptr) {
    services_.Sound->RequestSSE(kCursorSound);
  }
}

void TQXLoginScene::Step() {
  TGenScene::Step();
  if (glb_ == nullptr) {
    return;
  }
  TNetEvents& events = glb_->Net.NetEvents;
  // While the sync counts down, nothing else runs. Each step lowers the count by one, and the step
  // that reads 1 switches scene: a start of 3 gives steps reading 3, 2 and 1, with the mode select
  // on the third.
  if (const int32_t countdown = events.SyncCountdown.load(); countdown >= 1) {
    events.SyncCountdown.store(countdown - 1);
    if (countdown == 1) {
      next_scene_no_ = scModeSelect;
    }
    return;
  }
  if (events.CutFlag.load() != 0) {
    next_scene_no_ = scLogout;
    return;
  }
  // When the login already holds, the first-step window request is skipped.
  if (glb_->Net.LoggedIn.load() != 0) {
    started_ = true;
  }
  PlayBgmOnce(kMenuBgm);
  if (!started_) {
    // The first step only asks for the windows: a request posted in the same step would
    // replace it.
    started_ = true;
    Post(*glb_, Lobby() ? TReservedEvent::kLobbyWin : TReservedEvent::kDirWin);
    return;
  }
  StepConnected();
}

void TQXLoginScene::StepConnected() {
  TNetEvents& events = glb_->Net.NetEvents;
  // After a lobby logout, the scene only waits for LoggedIn to drop, then hides the window and
  // returns to the title.
  if (leaving_) {
    if (glb_->Net.LoggedIn.load() == 0) {  // the logout has finished
      next_scene_no_ = scTitle;
      Post(*glb_, TReservedEvent::kHideNetWin2);
    }
    return;
  }
  if (Lobby() && glb_->Net.LoggedIn.load() == 0) {
    StepLobbyLogin();
    return;
  }
  // A failed direct login closes the window and leaves at once; the lobby instead shows its
  // failure and waits for a confirm in StepLobbyLogin.
  if (!Lobby() && glb_->Net.LoginFailed.load() != 0) {
    Post(*glb_, TReservedEvent::kDirClose);
    next_scene_no_ = scTitle;
    return;
  }
  // RequestBusy marks a build or join in flight, and the menu takes no input until it is cleared.
  if (events.RequestBusy.load() != 0) {
    WaitResult();
  } else {
    Menu();
  }
}

void TQXLoginScene::StepLobbyLogin() {
  TNetEvents& events = glb_->Net.NetEvents;
  if (glb_->Net.LoginFailed.load() == 0) {
    // RequestBusy serves here as the posted-once guard, so repeated frames send a single login.
    if (events.RequestBusy.load() == 0) {  // the login is posted once
      events.RequestBusy.store(1);
      Post(*glb_, TReservedEvent::kLobbyLogin);
    }
    return;
  }
  if (AnyConfirm()) {
    Enter();
    Post(*glb_, TReservedEvent::kHideNetWin);
    next_scene_no_ = scTitle;
    CursorSound();
  }
}

void TQXLoginScene::Menu() {
  TNetEvents& events = glb_->Net.NetEvents;
  // A failed build or join stays on screen until it is confirmed; the flag is cleared after Enter
  // so that the next step shows the menu.
  if (events.RequestFailed.load() != 0) {
    if (AnyConfirm()) {
      Enter();
      started_ = true;  // the windows stay as they are
      events.RequestFailed.store(0);
      CursorSound();
    }
    return;
  }
  const TMenuPad pad{InputForPlayer(0)};
  if (pad.Dir(TPadDir::kUp)) {
    // The cursor wraps: up from 0 gives 2, and down from 2 gives 0.
    menu_cursor_ = menu_cursor_ == 0 ? kItems - 1 : menu_cursor_ - 1;
    CursorSound();
  } else if (pad.Dir(TPadDir::kDown)) {
    menu_cursor_ = menu_cursor_ == kItems - 1 ? 0 : menu_cursor_ + 1;
    CursorSound();
  }
  if (pad.Pressed(kButton1)) {
    Confirm();
    return;
  }
  // A click confirms an item at once; hovering only moves the cursor, with a sound when it
  // changes.
  for (int32_t i = 0; i < kItems; ++i) {
    if (IsRectClicked(i, 0, false, false)) {
      menu_cursor_ = i;
      Confirm();
      return;
    }
    if (i != menu_cursor_ && IsMouseInRect(i, 0, true)) {
      menu_cursor_ = i;
      CursorSound();
    }
  }
}

void TQXLoginScene::Confirm() {
  const bool lobby = Lobby();
  CursorSound();
  switch (menu_cursor_) {
    case kItemBuild:
      // Under the lobby with closed ports, the build is refused with only the cursor sound, and
      // DrawMenu keeps the item unlit.
      if (lobby && glb_->Net.PortsOpen.load() == 0) {
        return;  // refused: a room cannot be reached through closed ports
      }
      // A direct build sets RequestBusy itself, so the next step goes to WaitCreate; a lobby build
      // only posts its dialog here.
      glb_->Net.Request.Create.store(kCreate);
      if (lobby) {
        Post(*glb_, TReservedEvent::kRoomCreateDlg);
      } else {
        glb_->Net.NetEvents.RequestBusy.store(1);
      }
      return;
    case kItemJoin:
      // Create is cleared so that the wait after the dialog goes to WaitJoin.
      glb_->Net.Request.Create.store(0);
      Post(*glb_, lobby ? TReservedEvent::kRoomSelectDlg : TReservedEvent::kDirIPDlg);
      return;
    case kItemBack:
    default:
      // A logged-in session must log out first, and StepConnected then waits for that; without a
      // login, the window closes and the scene leaves at once.
      if (glb_->Net.LoggedIn.load() != 0) {
        Post(*glb_, TReservedEvent::kLobbyLogout);
        leaving_ = true;
      } else {
        Post(*glb_, TReservedEvent::kDirClose);
        next_scene_no_ = scTitle;
      }
      return;
  }
}

void TQXLoginScene::WaitResult() {
  if (glb_->Net.Request.Create.load() == kCreate) {
    WaitCreate();
  } else {
    WaitJoin();
  }
}

void TQXLoginScene::WaitCreate() {
  TNetEvents& events = glb_->Net.NetEvents;
  const TNetView* net = services_.Net;
  // Until the network is active, the build asks for the room. The exchange sets RoomRequested and
  // posts only when it was clear, so repeated frames send one request.
  if (net == nullptr || !net->IsActive()) {
    if (events.InRoom.load() == 0 && events.LoadEndSeen.load() == 0 &&
        events.SyncStarted.load() == 0 && events.RoomRequested.exchange(1) == 0) {
      Post(*glb_, TReservedEvent::kDirMake);
    }
    return;
  }
  if (Lobby()) {
    Post(*glb_, TReservedEvent::kRoomMake);
  }
  next_scene_no_ = scModeSelect;
  events.RequestBusy.store(0);
}

void TQXLoginScene::WaitJoin() {
  TNetEvents& events = glb_->Net.NetEvents;
  if (events.SyncStarted.load() != 0 && events.LoadEndSeen.load() != 0) {
    if (Lobby()) {
      Post(*glb_, TReservedEvent::kRoomIn);
    }
    next_scene_no_ = scModeSelect;
    events.RequestBusy.store(0);
    return;
  }
  if (TMenuPad{InputForPlayer(0)}.Pressed(kButton2)) {
    GiveUpJoin(false);
    return;
  }
  // The time-out is the join's: once the room took us in, the start may wait for the room's
  // match to end, which takes minutes.
  if (events.InRoom.load() == 0 && ++join_frames_ >= kJoinTimeoutFrames) {
    // The increment is skipped by the short-circuit once InRoom is set, so time spent inside the
    // room never counts toward kJoinTimeoutFrames.
    GiveUpJoin(true);
    return;
  }
  if (events.InRoom.load() == 0 && events.LoadEndSeen.load() == 0 &&
      events.SyncStarted.load() == 0 && events.RoomRequested.exchange(1) == 0) {
    Post(*glb_, TReservedEvent::kDirJoin);
  }
}

void TQXLoginScene::GiveUpJoin(bool timed_out) {
  Enter();
  started_ = true;  // the windows stay as they are
  Post(*glb_, TReservedEvent::kDirClose);
  // This is stored after Enter, whose clear would wipe it. A button-2 give-up stores 0, so the
  // menu returns without the failure line.
  glb_->Net.NetEvents.RequestFailed.store(timed_out ? 1 : 0);
  CursorSound();
}

void TQXLoginScene::Draw() {
  TGenScene::Draw();
  if (glb_ == nullptr) {
    return;
  }
  const TNetEvents& events = glb_->Net.NetEvents;
  // The banner blinks: a countdown of 20 gives 20 % 16 = 4, which is below 8, so variant 1; a
  // countdown of 10 gives variant 0.
  if (const int32_t countdown = events.SyncCountdown.load(); countdown >= 1) {
    DrawMenuLine(Sjis("ＨＥＲＥ＿ＣＯＭＥＳ＿Ａ＿ＮＥＷ＿ＣＨＡＬＬＥＮＧＥＲ"), kBannerRow,
                 kMenuTextLayer, 0, false, countdown % kBannerCycle < kBannerLit ? 1 : 0);
    return;
  }
  const uint8_t kind = glb_->Net.ConnectionChoice.load();
  // Connection kinds above ckDirect are drawn with the offline band.
  DrawBand(kMenuLayer, kind <= ckDirect ? kind : uint8_t{ckOffline});
  const bool creating = glb_->Net.Request.Create.load() == kCreate;
  const char* status = nullptr;
  // Status lines are checked in order: the lobby login, then a request in flight, then a failed
  // request. Any of them replaces the menu.
  if (Lobby() && glb_->Net.LoggedIn.load() == 0) {
    status = glb_->Net.LoginFailed.load() != 0 ? "しっぱいしました" : "せつぞくします…";
  } else if (events.RequestBusy.load() != 0) {
    status = creating ? "へやをたてています…" : "せつぞくします…";
  } else if (events.RequestFailed.load() != 0) {
    // Why a join failed (the host busy, the room full, the entry refused) is in the room log.
    status = creating ? "へやをたてられませんでした" : "せつぞくできませんでした";
  }
  if (status != nullptr) {
    DrawMenuLine(Sjis(status), kStatusRow, kMenuTextLayer, 0, false, kLit);
    return;
  }
  DrawMenu();
}

void TQXLoginScene::DrawMenu() {
  DrawMenuLine(Sjis("せつぞくをえらんでください"), kHeadingRow, kMenuTextLayer, 0, true, kLit);
  const bool lobby = Lobby();
  // Closed ports change the build item's text and keep the item unlit even under the cursor,
  // matching the refusal in Confirm.
  const bool ports_closed = lobby && glb_->Net.PortsOpen.load() == 0;
  const char* const texts[kItems] = {
      ports_closed ? "へやをたてる（ぽーとみかいほう）" : "へやをたてる", "へやにはいる（＿＿）",
      "たいとるにもどる"};
  for (int32_t i = 0; i < kItems; ++i) {
    const bool lit = i == menu_cursor_ && !(i == kItemBuild && ports_closed);
    DrawMenuText(i, kItemX, kItemY[i], kMenuTextLayer, Sjis(texts[i]), lit ? kLit : kUnlit,
                 kItemCells);
  }
  if (services_.Painter == nullptr) {
    return;
  }
  if (lobby) {
    // The rooms of the lobby's last list.
    services_.Painter->DrawText(kRoomCountX, kItemY[kItemJoin], kMenuTextLayer,
                                TwoDigits(glb_->Net.LobbyRooms.load()), kUnlit);
  }
  services_.Painter->DrawItem(sheet::kCursorArrow, kPointerX, kItemY[menu_cursor_], kMenuTextLayer);
}

}  // namespace qx
