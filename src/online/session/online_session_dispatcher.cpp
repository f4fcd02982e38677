#include "online/session/online_session_dispatcher.h"

#include <cstring>
#include <optional>
#include <string>

#include "app/net/session_host.h"
#include "app/scene/scene_no.h"
#include "data/field_text.h"
#include "data/glb_record.h"
#include "match/all_ob_tx.h"
#include "online/session/lobby_events.h"
#include "online/session/online_lock_step_glue.h"
#include "online/transport/turnq_net.h"
#include "platform/text_codec.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

constexpr uint8_t kOn = 1;
constexpr uint8_t kOff = 0;
constexpr int32_t kNoTarget = -1;
constexpr int32_t kSyncStartSound = 6;         // the effect that greets a new challenger
constexpr int32_t kSyncCountdownFrames = 180;  // the connection menu's banner before it moves on
constexpr uint16_t kDrawnPort = 0;             // the transport draws a free local UDP port
constexpr char kSyncWaitText[] = "bt=syncwait";
constexpr char kLoadEndText[] = "bt=loadend";
// Frames the mode select waits for a member the host has not started before the room log says
// so: a second, past the usual few frames between a newcomer's entry and its request.
constexpr int64_t kNewcomerWaitLoggedAfter = 60;

// The password of the room made or joined (the lobby's pages; empty for a direct room).
std::string RoomPassword(const TGlobalVEK& glb) {
  return FieldText(glb.Net.Request.RoomPass);
}

// Why a join failed, as the room log tells the player, when the host's answer said so.
struct TJoinFailureText {
  int Code;
  const char* RoomLog;  // UTF-8
};
constexpr TJoinFailureText kJoinFailureTexts[] = {
    {jrRoomBusy, "部屋が混み合っています。しばらくしてから入り直してください"},
    {jrRoomFull, "部屋は満員です"},
    // A guest cannot tell a refused entry from a connection the host's crowded door closed.
    {jrEntryRefused,
     "ホストに入室を断られました（パスワードが違うか、部屋が満員になったか、"
     "入口が混み合っていました）"},
};

}  // namespace

TOnlineSessionDispatcher::TOnlineSessionDispatcher(TTurnqNet& net, TSessionHost& host,
                                                   TOnlineLockStepGlue& glue,
                                                   TDirectRoomOptions options)
    : net_(net),
      host_(host),
      glue_(glue),
      glb_(host.Glb()),
      options_(options),
      newcomer_waits_(kMembers, THoldGuard(net.RoomClock(), glue.Limits())) {}

void TOnlineSessionDispatcher::Log(const char* utf8_text) {
  net_.Log().AddUtf8(utf8_text);
}

void TOnlineSessionDispatcher::Dispatch() {
  SendRostersToNewGuests();
  StartLateGuests();
  LetGoNewcomersNeverStarted();
  if (lobby_ != nullptr) {
    lobby_->Frame();
  }
  if (join_pending_) {
    FinishJoin();
  }
  Serve(TakeSessionEvent(glb_.Net.RsvEv));
  TNetEvents& events = glb_.Net.NetEvents;
  if (events.SyncStarted.load() != 0) {
    events.RoomRequested.store(kOff);
    events.MeasureTarget.store(kNoTarget);
  }
}

void TOnlineSessionDispatcher::Serve(TReservedEvent event) {
  if (lobby_ != nullptr && lobby_->Serve(event)) {
    return;
  }
  switch (event) {
    case TReservedEvent::kNone:
      return;
    case TReservedEvent::kLoginNameDlg:
      host_.ShowDialogPage(TDialogPage::kLoginName);
      return;
    case TReservedEvent::kDirMake:
      MakeRoom();
      return;
    case TReservedEvent::kDirJoin:
      JoinRoom();
      return;
    case TReservedEvent::kSyncWait:
      SyncWait();
      return;
    case TReservedEvent::kDirClose:
      CloseRoom();
      return;
    case TReservedEvent::kDirIPDlg:
      host_.ShowDialogPage(TDialogPage::kDirectIp);
      return;
    case TReservedEvent::kRoomClose:
      glb_.ResetMemberRecords();
      return;
    case TReservedEvent::kMeasure:
      Measure();
      return;
    case TReservedEvent::kSendTeam:
      // The host refuses a guest's team data, so nothing posts this; every peer plays the
      // rosters the host sent when the guest entered.
      glb_.AddLog("team data event ignored: only the host sends rosters");
      return;
    case TReservedEvent::kSyncStart:
      if (net_.IsHost()) {
        SyncStart(true);
      }
      return;
    case TReservedEvent::kSyncJoin:
      SyncStart(false);
      return;
    case TReservedEvent::kASync:
      Log("同期を解除します");
      glue_.StartNetSync(true);
      Log("同期を解除しました");
      return;
    case TReservedEvent::kLoadEnd:
      LoadEnd();
      return;
    default:
      // The windows' and the lobby's events, in a game made without them.
      glb_.AddLog("session event " + std::to_string(static_cast<int>(event)) +
                  " not served: no lobby or windows");
      return;
  }
}

void TOnlineSessionDispatcher::MakeRoom() {
  TNetEvents& events = glb_.Net.NetEvents;
  const std::string name = FieldText(glb_.Net.OnlineName);
  const int code = net_.MakeRoom(options_.RoomPort, kMembers, name, RoomPassword(glb_));
  if (code != mrMade) {
    net_.Log().Add(platform::Utf8ToCp932("部屋を作成できませんでした ErrNo:") +
                   std::to_string(code));
    events.RequestBusy.store(kOff);
    events.RequestFailed.store(kOn);
    return;
  }
  glb_.Net.ConnectLogNumber.store(0);
  if (lobby_ != nullptr) {
    lobby_->RoomMade();
  } else {
    glb_.AddLog("room made: port checks skipped (no lobby)");
  }
  host_.AllObTx().GuestOfRoom = false;
  had_member_ = {};
  late_requests_ = 0;
  glue_.PrepareNetSession();
  events.RoomRequested.store(kOff);
  Log("部屋を作成しました");
  // Which address to tell the other player matters only to a room joined by address: the
  // lobby hands its rooms' addresses out by itself.
  if (glb_.Net.ConnectionChoice.load() == ckDirect) {
    Log("ローカルエリア(LAN内)対戦およびアドホック対戦の場合はローカルIPを相手に伝えてください");
    Log("インターネット対戦の場合はグローバルIPを対戦相手に伝えてください");
  }
}

void TOnlineSessionDispatcher::JoinRoom() {
  if (join_pending_) {
    glb_.AddLog("join asked while one is on its way: the first answers");
    return;
  }
  const std::string address = FieldText(glb_.Net.Request.HostAddress);
  net_.Log().Add("IP:" + address);
  TAllObTx& block = host_.AllObTx();
  // Set before the host's rosters can arrive, so they are kept as the ones to play.
  block.GuestOfRoom = true;
  block.HostRostersReceived = false;
  // A host that does not answer keeps the join seconds: the frames go on meanwhile, and the
  // connection menu shows that it connects.
  join_pending_ = true;
  net_.StartJoin(address, kDrawnPort, FieldText(glb_.Net.OnlineName), RoomPassword(glb_));
}

void TOnlineSessionDispatcher::FinishJoin() {
  const std::optional<int> outcome = net_.TakeJoinOutcome();
  if (!outcome) {
    return;  // still on its way
  }
  join_pending_ = false;
  const int code = *outcome;
  if (lobby_ != nullptr && code == jrJoined) {
    lobby_->JoinSent();
  } else if (lobby_ != nullptr) {
    lobby_->JoinFailed();
  }
  if (code != jrJoined) {
    TNetEvents& events = glb_.Net.NetEvents;
    host_.AllObTx().GuestOfRoom = false;
    net_.Log().Add(platform::Utf8ToCp932("部屋に入れませんでした ErrNo:") + std::to_string(code));
    for (const TJoinFailureText& said : kJoinFailureTexts) {
      if (said.Code == code) {
        Log(said.RoomLog);
      }
    }
    events.RoomRequested.store(kOff);
    events.RequestBusy.store(kOff);
    events.RequestFailed.store(kOn);
  }
  // The own slot, and with it the connection log's number, comes with the member list.
}

void TOnlineSessionDispatcher::SyncWait() {
  // The member list fixed the own slot.
  glb_.Net.ConnectLogNumber.store(static_cast<uint32_t>(net_.OwnSlot()));
  if (glb_.Keys.LockStepOn.load() != 0) {
    return;  // a member list during the exchange (another guest came) changes nothing here
  }
  glue_.PrepareNetSession();
  if (net_.IsActive()) {
    net_.SendText(kSyncWaitText, true);
  }
}

void TOnlineSessionDispatcher::CloseRoom() {
  // The connection scenes leave by disconnecting: the host then ends the whole room, as for a
  // member whose connection was lost, unless it never started us (a newcomer leaves alone). A
  // leave message (only the debug menu's leave sends one) would have the host play on in a match
  // nobody else plays.
  glue_.EndNetSession();  // a join on its way is called off with the rest
  if (join_pending_) {
    // The player gave the join up: its late result is dropped (it opened nothing), and an
    // entry the lobby took for it is withdrawn.
    join_pending_ = false;
    if (lobby_ != nullptr) {
      lobby_->JoinFailed();
    }
    glb_.AddLog("join called off");
  }
  TAllObTx& block = host_.AllObTx();
  block.GuestOfRoom = false;
  block.HostRostersReceived = false;
  block.SelectRosters(true);
  had_member_ = {};
  late_requests_ = 0;
  Log("部屋から退出しました");
}

void TOnlineSessionDispatcher::Measure() {
  Log("データの往復速度を測定します");
  const int32_t target = glb_.Net.NetEvents.MeasureTarget.load();
  if (target < kFirstGuest || target >= kMembers || !net_.IsMember(target)) {
    glb_.AddLog("measure target out of range: " + std::to_string(target));
    return;
  }
  net_.KeySend().StartMeasure(static_cast<uint32_t>(target));
}

void TOnlineSessionDispatcher::SyncStart(bool at_host) {
  TNetEvents& events = glb_.Net.NetEvents;
  if (at_host) {
    Log("データの同期を開始します");
    glue_.StartNetSync(false);
    Log("同期を開始しました");
    events.SyncStarted.store(kOn);
    events.Joining.store(kOff);
    net_.StopRelay();
  }
  host_.ResetGame(scLogin);
  host_.Sound().RequestSSE(kSyncStartSound);
  events.SyncCountdown.store(kSyncCountdownFrames);
}

void TOnlineSessionDispatcher::LoadEnd() {
  // Every peer plays the host's rosters: a guest selects what it received, the host its own.
  if (net_.IsActive()) {
    host_.AllObTx().SelectRosters(false);
  }
  host_.ReloadMatchTextures();
  TNetEvents& events = glb_.Net.NetEvents;
  events.SyncStarted.store(kOn);
  if (!net_.IsActive() || net_.MemberCount() <= 1) {
    events.LoadEndSeen.store(kOn);
    return;
  }
  net_.SendText(kLoadEndText, true);
}

void TOnlineSessionDispatcher::StartLateGuests() {
  // A guest that came while the exchange ran is started from the room's mode select only: the
  // host leaves it with every member of the room ready, so a guest started there plays the
  // host's next match with it. Started in the versus card or the position select, it would be
  // waited for in a match it cannot reach; a match under way is not joined at all. Requests
  // stay where they are until then.
  if (!net_.IsHost() || glb_.Keys.LockStepOn.load() == 0 ||
      host_.CurrentSceneNo() != scModeSelect) {
    return;
  }
  // A request is acted on at a later call than the one that took it: the host's member table
  // held the newcomer before the frame in between, whose ready check therefore waited for it. A
  // choice made on the frame that took the request is seen in the scene by now.
  const uint8_t due = late_requests_;
  late_requests_ = net_.TakeSyncWaitsInExchange();
  for (int32_t i = kFirstGuest; i < kMembers; ++i) {
    // A newcomer asks again whenever its list changes; one already started is not started again.
    if ((due & (1u << i)) == 0 || !net_.IsMember(i) || glb_.Keys.InExchange.Has(i)) {
      continue;
    }
    // The exchange that runs goes on as it is, with its input delay, and no one else is sent
    // back to the connection menu.
    glue_.StartLateGuest(i);
    glb_.AddLog("sync start sent to a guest that came during the exchange, ID:" +
                std::to_string(i));
  }
}

void TOnlineSessionDispatcher::LetGoNewcomersNeverStarted() {
  // The mode select waits for every member of the room, started or not, so that a newcomer
  // started there (StartLateGuests) plays the next match with everyone. A member that entered
  // and never asks for its start (a stalled or a forged client) would hold it for as long as its
  // connection stays open: the host says whom it waits for, and once the wait is longer than
  // the room's limit, lets that member go as if it had left. A request already taken keeps its
  // member: the next call starts it.
  const bool waits =
      net_.IsHost() && glb_.Keys.LockStepOn.load() != 0 && host_.CurrentSceneNo() == scModeSelect;
  for (int32_t i = kFirstGuest; i < kMembers; ++i) {
    THoldGuard& wait = newcomer_waits_[static_cast<size_t>(i)];
    if (!waits || !net_.IsMember(i) || glb_.Keys.InExchange.Has(i) ||
        (late_requests_ & (1u << i)) != 0) {
      wait.Restart();
      continue;
    }
    const THoldPass pass = wait.Pass(i);
    if (pass.Passes == kNewcomerWaitLoggedAfter) {
      // The name is the member's own Shift-JIS text, as the room window shows every name.
      net_.Log().Add(platform::Utf8ToCp932("開始を求めていないメンバーを待っています ID:") +
                     std::to_string(i) + " " +
                     FieldText(net_.Members()[static_cast<size_t>(i)].Name));
    }
    if (pass.PastLimit) {
      net_.Log().Add(WaitGivenUpLine("開始を求めないメンバーを退出させます ID:", i, pass.HeldMs));
      net_.LetGo(static_cast<uint32_t>(i));
      wait.Restart();
    }
  }
}

void TOnlineSessionDispatcher::SendRostersToNewGuests() {
  if (!net_.IsHost()) {
    return;
  }
  bool entered = false;
  for (int32_t i = kFirstGuest; i < kMembers; ++i) {
    const bool present = net_.IsMember(i);
    entered = entered || (present && !had_member_[i]);
    had_member_[i] = present;
  }
  if (!entered) {
    return;
  }
  TAllObTx& block = host_.AllObTx();
  block.PackRosters();
  Log("チームデータを送信します");
  if (!net_.KeySend().SendTeamData(block.PackedRosters)) {
    glb_.AddLog("rosters too large to send: " + std::to_string(block.PackedRosters.size()));
  }
}

}  // namespace qx
