// The session events of the lobby route, served by the room's dispatcher on
// the window thread: the windows beside the main window, the login with its
// port check, the logout, the room announced to the lobby, entered or closed
// there, and the lobby's two dialog pages. Between events it keeps the poll
// clock running by frames and the connection menu's room count current.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/net/session_event.h"
#include "online/lobby/web_checks.h"
#include "online/session/online_session_dispatcher.h"

namespace qx {

class TGlobalVEK;
class TLobbyClient;
class TOnlineLockStepGlue;
class TSessionHost;
class TNetWindows;
class TTurnqNet;
struct TLobbyIdentity;
struct TPortCheck;
struct TPortCheckJob;

struct TLobbyRouteOptions {
  static constexpr uint32_t kCheckRoomMembers = 3;
  std::string LobbyUrl;  // "http://host:port" or "https://..."; empty: no lobby
  uint16_t RoomPort = TDirectRoomOptions::kDefaultPort;  // the port checked and made
  // The port of the rooms the lobby lists: every room is made on the same port, so the list
  // carries only the host's address.
  uint16_t HostRoomPort = TDirectRoomOptions::kDefaultPort;
};

// Who the player is to the lobby, from the own record and the name page.
TLobbyIdentity LobbyIdentityOf(const TGlobalVEK& glb);

class TLobbySessionEvents {
 public:
  static constexpr int32_t kFramesPerTick = 60;  // the poll clock ticks once a second
  // How long the login waits, past the checks, for the service's UDP probe: it comes by a
  // path of its own and may land after the service's answer, on a loaded machine or a long
  // route; one later than this is taken as lost.
  static constexpr int32_t kProbeGraceFrames = 120;

  // windows: the room and lobby windows (null: a run without them).
  TLobbySessionEvents(TTurnqNet& net, TSessionHost& host, TOnlineLockStepGlue& glue,
                      TLobbyClient& lobby, TNetWindows* windows, TLobbyRouteOptions options);

  // Serves Event when it is one of the lobby's or the windows'; false leaves it to the room's
  // dispatcher (the room close is served by both).
  bool Serve(TReservedEvent event);
  // Once a frame, before the event: the poll clock, the room count, the end of a login, a
  // join the host refused.
  void Frame();
  // A room was made (3): the room window shows its addresses, the local one at least; with a
  // lobby set its ports are checked and the world's address asked there first, on the lobby
  // worker (the addresses show in a later frame).
  void RoomMade();
  // The room's join failed (4): an entry the lobby already took is withdrawn.
  void JoinFailed();
  // A join was sent to the host (4): its refusal is watched for until the member list comes.
  void JoinSent();

 private:
  bool LobbyRoute() const;
  // The login with its port check: the check room is made here, the checks and the login run
  // on the lobby worker, and FinishLogin takes their outcome in a later frame, so the frames
  // go on meanwhile.
  void Login();
  void FinishLogin();
  // The checks ended and the service said it sent its probe, which has not come yet and is
  // still given time (counts the frame).
  bool AwaitingProbe();
  void Logout();
  void AnnounceRoom();
  void AnnounceEntry();
  void CloseRoomAtLobby();
  void ShowRoomCreatePage();
  void ShowRoomSelectPage();
  // Readies the transport for the service's probe of the room just made.
  void ExpectProbe();
  // The job that runs the port checks of the room just made on the lobby worker (TCP by the
  // service's connection, UDP by its probe) with the addresses, into Job.
  std::function<void()> PortChecks(std::shared_ptr<TPortCheckJob> job) const;
  // What the checks found becomes what the room window shows.
  void TakeChecks(const TPortCheck& found);
  void ShowIpInfo();
  // The login's port verdicts into the room log and the ports-open flag.
  void ReportPortChecks(bool udp_seen);
  void ReportPortsUnchecked();
  void Log(const char* utf8_text);

  TTurnqNet& net_;
  TSessionHost& host_;
  TOnlineLockStepGlue& glue_;
  TGlobalVEK& glb_;
  TLobbyClient& lobby_;
  TNetWindows* const windows_;
  const TLobbyRouteOptions options_;
  const TWebChecks checks_;
  uint16_t checked_port_ = 0;                       // the port the last checks were of
  TPortCheckResult tcp_check_ = kPortNotChecked;    // what the last TCP check found
  TPortCheckResult udp_request_ = kPortNotChecked;  // what the request for the UDP probe found
  std::string local_ip_;
  std::string global_ip_;
  int32_t frames_to_tick_ = kFramesPerTick;
  // The login on its way: whether its check room was made, and what the checks found (filled
  // on the worker, read once the login ended).
  bool login_pending_ = false;
  bool login_room_made_ = false;
  std::shared_ptr<TPortCheckJob> login_checks_;
  int32_t probe_grace_ = kProbeGraceFrames;     // frames the login still waits for the probe
  std::shared_ptr<TPortCheckJob> room_checks_;  // of a room made, while they run
  bool entered_at_lobby_ = false;  // the service took the entry of the room being joined
  bool awaiting_members_ = false;  // a join was sent and the host has not listed us yet
};

}  // namespace qx
