#include "online/session/lobby_events.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/net/dialog_pages.h"
#include "app/net/session_host.h"
#include "app/net/settings_pages.h"
#include "data/field_text.h"
#include "data/glb_record.h"
#include "online/lobby/lobby_client.h"
#include "online/lobby/lobby_room_choice.h"
#include "online/session/net_windows.h"
#include "online/session/online_lock_step_glue.h"
#include "online/session/port_report.h"
#include "online/transport/turnq_net.h"
#include "platform/net_address.h"
#include "platform/text_codec.h"

namespace qx {

namespace {

constexpr uint8_t kOn = 1;
constexpr uint8_t kOff = 0;

// The host part of "scheme://host[:port][/path]".
std::string_view UrlHost(std::string_view url) {
  const size_t scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of(":/?"));
  return rest;
}

// The address the service's port-check probe comes from. A lobby named by the any-address
// (qxlobby prints that one when it listens on every interface) runs on this machine and is
// reached over loopback, so its probe comes from 127.0.0.1, never from 0.0.0.0.
uint32_t ProbeSourceIp(uint32_t lobby_ip) {
  return lobby_ip == platform::kAnyIp ? platform::kLoopbackIp : lobby_ip;
}

// The address the player joins for a room the lobby lists: the host's address, with the
// rooms' port when it is not the one a join takes by itself.
std::string JoinAddress(const std::string& ip, uint16_t port) {
  return port == TDirectRoomOptions::kDefaultPort ? ip : ip + ":" + std::to_string(port);
}

}  // namespace

// What the checks of a room's ports found.
struct TPortCheck {
  uint16_t Port = 0;  // the port checked
  TPortCheckResult Tcp = kPortNotChecked;
  TPortCheckResult UdpRequest = kPortNotChecked;  // the probe's request; its arrival is the verdict
  std::string LocalIp;
  std::string GlobalIp;
};

// The checks as they run on the lobby worker: what they found, once Done.
struct TPortCheckJob {
  TPortCheck Found;
  std::atomic<bool> Done{false};
};

namespace {

// The checks of Port on the lobby server; each may wait on the network for seconds.
TPortCheck RunPortChecks(const TWebChecks& checks, uint16_t port) {
  TPortCheck found;
  found.Port = port;
  found.Tcp = checks.CheckPortOpen(true, port);
  found.UdpRequest = checks.CheckPortOpen(false, port);
  found.LocalIp = TWebChecks::GetLocalIP();
  found.GlobalIp = checks.GetGlobalIP();
  return found;
}

}  // namespace

TLobbyIdentity LobbyIdentityOf(const TGlobalVEK& glb) {
  const TQXGameRecord& own = glb.Records.OwnRecord;
  TLobbyIdentity identity;
  identity.Pid = own.Seed;
  identity.Rating = own.Rating;
  identity.Matches = own.Totals[kTotalMatches];
  identity.Wins = own.Totals[kTotalWins];
  identity.RecordName = FieldText(own.Name);
  identity.OnlineName = FieldText(glb.Net.OnlineName);
  return identity;
}

TLobbySessionEvents::TLobbySessionEvents(TTurnqNet& net, TSessionHost& host,
                                         TOnlineLockStepGlue& glue, TLobbyClient& lobby,
                                         TNetWindows* windows, TLobbyRouteOptions options)
    : net_(net),
      host_(host),
      glue_(glue),
      glb_(host.Glb()),
      lobby_(lobby),
      windows_(windows),
      options_(std::move(options)),
      checks_(options_.LobbyUrl) {}

void TLobbySessionEvents::Log(const char* utf8_text) {
  net_.Log().AddUtf8(utf8_text);
}

bool TLobbySessionEvents::LobbyRoute() const {
  return glb_.Net.ConnectionChoice.load() == ckLobby;
}

bool TLobbySessionEvents::Serve(TReservedEvent event) {
  switch (event) {
    case TReservedEvent::kDirWin:
    case TReservedEvent::kLobbyWin:
      // A player back from a room is still logged in and keeps the session; only a fresh
      // visit starts the lists and the chat afresh.
      if (event == TReservedEvent::kLobbyWin && glb_.Net.LoggedIn.load() == 0) {
        lobby_.Clear();
      }
      if (windows_ != nullptr) {
        windows_->ArrangeSubWindows(true);
      }
      return true;
    case TReservedEvent::kHideNetWin:
    case TReservedEvent::kHideNetWin2:
      if (windows_ != nullptr) {
        windows_->ResetSubWindows();
      }
      return true;
    case TReservedEvent::kLobbyLogin:
      Login();
      return true;
    case TReservedEvent::kLobbyLogout:
      Logout();
      return true;
    case TReservedEvent::kRoomMake:
      AnnounceRoom();
      return true;
    case TReservedEvent::kRoomIn:
      AnnounceEntry();
      return true;
    case TReservedEvent::kRoomClose:
      CloseRoomAtLobby();
      return false;  // the room's dispatcher resets the member records
    case TReservedEvent::kRoomCreateDlg:
      ShowRoomCreatePage();
      return true;
    case TReservedEvent::kRoomSelectDlg:
      ShowRoomSelectPage();
      return true;
    default:
      return false;
  }
}

void TLobbySessionEvents::Frame() {
  if (--frames_to_tick_ <= 0) {
    frames_to_tick_ = kFramesPerTick;
    if (windows_ == nullptr) {
      lobby_.Tick();  // the lobby window ticks the clock itself while it is shown
    }
  }
  glb_.Net.LobbyRooms.store(lobby_.RoomCount());
  if (login_pending_) {
    FinishLogin();
  }
  if (room_checks_ != nullptr && room_checks_->Done.load()) {
    TakeChecks(room_checks_->Found);
    room_checks_.reset();
    ShowIpInfo();
  }
  if (windows_ != nullptr) {
    windows_->Frame();
  }
  if (!awaiting_members_) {
    return;
  }
  if (net_.IsActive() && net_.OwnSlot() != 0) {
    awaiting_members_ = false;  // the host listed us: we are in
  } else if (glb_.Net.NetEvents.CutFlag.load() != 0) {
    awaiting_members_ = false;
    Log("ホストに入室を断られました（パスワードが違うか、部屋が満員です）");
    JoinFailed();
  }
}

void TLobbySessionEvents::RoomMade() {
  if (options_.LobbyUrl.empty()) {
    // Without a lobby nobody can tell the world's address: the room shows the local one,
    // which players on the same network join.
    glb_.AddLog("room made: port checks skipped (no lobby)");
    TakeChecks({.LocalIp = TWebChecks::GetLocalIP()});
    ShowIpInfo();
    return;
  }
  // The checks wait on the lobby server: they run on the lobby worker, and Frame shows what
  // they found once they ended.
  ExpectProbe();
  room_checks_ = std::make_shared<TPortCheckJob>();
  lobby_.RunOnWorker(PortChecks(room_checks_));
}

void TLobbySessionEvents::JoinSent() {
  awaiting_members_ = LobbyRoute();
}

void TLobbySessionEvents::JoinFailed() {
  ForgetRoomPassword(glb_);
  if (entered_at_lobby_) {
    entered_at_lobby_ = false;
    lobby_.RequestRoomClose();  // the lobby no longer lists us in that room
  }
}

void TLobbySessionEvents::ExpectProbe() {
  const platform::NetAddressParse lobby_ip = platform::ResolveIpv4(UrlHost(options_.LobbyUrl));
  net_.SetPortCheck(lobby_ip.ok(),
                    lobby_ip.ok() ? ProbeSourceIp(lobby_ip.address.ip) : platform::kAnyIp);
}

std::function<void()> TLobbySessionEvents::PortChecks(std::shared_ptr<TPortCheckJob> job) const {
  // The job owns what it uses: the program may end while it runs.
  return [job = std::move(job), web = checks_, port = net_.RoomPort()] {
    job->Found = RunPortChecks(web, port);
    job->Done.store(true);
  };
}

void TLobbySessionEvents::TakeChecks(const TPortCheck& found) {
  checked_port_ = found.Port;
  tcp_check_ = found.Tcp;
  udp_request_ = found.UdpRequest;
  local_ip_ = found.LocalIp;
  global_ip_ = found.GlobalIp;
}

void TLobbySessionEvents::ShowIpInfo() {
  if (windows_ != nullptr) {
    windows_->SetAddresses(local_ip_, global_ip_);
  }
  glb_.AddLog("local address " + local_ip_ + ", global address " + global_ip_);
  if (tcp_check_.ok()) {
    net_.Log().Add("TCP:" + std::to_string(net_.RoomPort()) +
                   platform::Utf8ToCp932(" の開放を確認しました"));
  }
}

void TLobbySessionEvents::Login() {
  if (login_pending_) {
    return;  // the login on its way answers first
  }
  Log("ポートの開放をチェックします");
  if (windows_ != nullptr) {
    windows_->SetAddresses("0.0.0.0", "0.0.0.0");
  }
  tcp_check_ = kPortNotChecked;
  udp_request_ = kPortNotChecked;
  const int made = net_.MakeRoom(options_.RoomPort, TLobbyRouteOptions::kCheckRoomMembers, "");
  login_room_made_ = made == mrMade;
  login_checks_ = std::make_shared<TPortCheckJob>();
  probe_grace_ = kProbeGraceFrames;
  std::function<void()> checks;
  if (login_room_made_) {
    ExpectProbe();
    checks = PortChecks(login_checks_);
  } else {
    net_.Log().Add(platform::Utf8ToCp932("Makeroom失敗 ErrNo:") + std::to_string(made));
  }
  Log("ロビーサーバーにログインしています");
  lobby_.SetIdentity(LobbyIdentityOf(glb_));
  login_pending_ = true;
  lobby_.StartLogin(std::move(checks));
}

bool TLobbySessionEvents::AwaitingProbe() {
  if (!login_room_made_ || !login_checks_->Done.load() || !login_checks_->Found.UdpRequest.ok() ||
      net_.UdpProbeSeen()) {
    return false;
  }
  return --probe_grace_ >= 0;
}

void TLobbySessionEvents::FinishLogin() {
  if (AwaitingProbe()) {
    return;  // the login's outcome is taken (and the player logged in) with the verdict
  }
  const std::optional<bool> logged_in = lobby_.TakeLoginOutcome();
  if (!logged_in) {
    return;  // still on its way
  }
  login_pending_ = false;
  TNetSession& session = glb_.Net;
  TakeChecks(login_checks_->Found);
  login_checks_.reset();
  // Read before the check room closes: the transport forgets the probe with its sockets.
  const bool udp_seen = login_room_made_ && net_.UdpProbeSeen();
  net_.SetPortCheck(false, platform::kAnyIp);
  if (!*logged_in) {
    Log("ログインに失敗しました");
    session.LoginFailed.store(kOn);
    net_.Disconnect();
    return;
  }
  Log("ログインに成功しました");
  session.NetEvents.RequestBusy.store(kOff);
  if (login_room_made_) {
    ShowIpInfo();
    glue_.EndNetSession();  // the check room closes again
  }
  if (!login_room_made_) {
    ReportPortsUnchecked();
  } else if (session.PortsOpen.load() == 0) {
    ReportPortChecks(udp_seen);
  }
}

void TLobbySessionEvents::ReportPortsUnchecked() {
  // The check room could not be made (the transport said why, say a port taken here): nothing
  // was checked, so nothing is said of the router.
  Log("ポートの開放を確認できませんでした");
  Log("他ホストの部屋への入室のみ可能です");
  glb_.Net.PortsOpen.store(kOff);
}

void TLobbySessionEvents::ReportPortChecks(bool udp_seen) {
  const TPortReport report =
      ReportPorts(tcp_check_, UdpVerdict(udp_request_, udp_seen), checked_port_);
  for (const std::string& line : report.Lines) {
    Log(line.c_str());
  }
  glb_.Net.PortsOpen.store(report.Open ? kOn : kOff);
}

void TLobbySessionEvents::Logout() {
  lobby_.Logout();
  Log("ログアウトしました");
}

void TLobbySessionEvents::AnnounceRoom() {
  const TRoomRequest& request = glb_.Net.Request;
  lobby_.RequestRoomMake(request.RoomMax.load(), FieldText(request.RoomPass));
  ForgetRoomPassword(glb_);  // the room and the lobby have it now
  if (windows_ != nullptr) {
    windows_->UpdateMembers();
  }
  Log("ロビーに部屋情報を送信します");
}

void TLobbySessionEvents::AnnounceEntry() {
  const TRoomRequest& request = glb_.Net.Request;
  if (entered_at_lobby_) {
    // The service took this entry at the room page, and the lobby log said so: the lists are
    // asked for again instead, which show the player in the room.
    lobby_.RequestCheck();
  } else {
    lobby_.RequestRoomIn(FieldText(request.RoomId), FieldText(request.RoomPass));
    Log("ロビーに入室を送信します");
  }
  ForgetRoomPassword(glb_);
  entered_at_lobby_ = false;
}

void TLobbySessionEvents::CloseRoomAtLobby() {
  ForgetRoomPassword(glb_);
  entered_at_lobby_ = false;
  awaiting_members_ = false;
  if (!LobbyRoute() || glb_.Net.LoggedIn.load() == 0) {
    return;
  }
  lobby_.RequestRoomClose();
  Log("ロビーに部屋の破棄を送信します");
}

void TLobbySessionEvents::ShowRoomCreatePage() {
  if (const std::optional<TRoomCreate> create = host_.Pages().AskRoomCreate()) {
    ApplyRoomCreate(glb_, *create);
  }
}

void TLobbySessionEvents::ShowRoomSelectPage() {
  TLobbyRoomChoice rooms(lobby_);
  const std::optional<TRoomChoice> choice = host_.Pages().AskRoomSelect(
      rooms.Rows(), [&rooms](const TRoomChoice& c) { return rooms.Enter(c); },
      [&rooms] { return rooms.Refresh(); });
  rooms.Close();
  const TLobbyPlayer* room_host = rooms.Entered();
  if (!choice || room_host == nullptr) {
    return;  // closed without a room the service let us into
  }
  entered_at_lobby_ = true;
  if (!ApplyRoomEntry(glb_, JoinAddress(room_host->Ip, options_.HostRoomPort), room_host->Id,
                      choice->Password)) {
    glb_.AddLog("the lobby's room has no address to join: " + room_host->Ip);
    JoinFailed();
  }
}

}  // namespace qx
