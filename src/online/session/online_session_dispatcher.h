// The session events of a direct room, served once per frame on the window
// thread: the settings dialog's pages, making and joining a room by address,
// the session's preparation and end, the round-trip measure, the sync start
// and the load end. The event is taken whole before it is served, so one
// posted meanwhile waits for the next frame. A join waits for the host on the
// transport's join thread; its result is taken in a later frame.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/net/session_dispatcher_api.h"
#include "app/net/session_event.h"
#include "data/lock_step_records.h"
#include "online/session/hold_guard.h"

namespace qx {

class TGlobalVEK;
class TLobbySessionEvents;
class TOnlineLockStepGlue;
class TSessionHost;
class TTurnqNet;

struct TDirectRoomOptions {
  static constexpr uint16_t kDefaultPort = 50000;
  uint16_t RoomPort = kDefaultPort;  // the port a made room opens (UDP and TCP)
};

class TOnlineSessionDispatcher final : public TSessionDispatcher {
 public:
  TOnlineSessionDispatcher(TTurnqNet& net, TSessionHost& host, TOnlineLockStepGlue& glue,
                           TDirectRoomOptions options);

  void Dispatch() override;
  // Serves one event as Dispatch would (the event already taken).
  void Serve(TReservedEvent event);
  // The lobby route's events and the windows (null: none); it must outlive the dispatcher.
  void SetLobby(TLobbySessionEvents* lobby) { lobby_ = lobby; }

 private:
  void MakeRoom();
  void JoinRoom();
  // The join's result once it came (every frame while one is on its way).
  void FinishJoin();
  void SyncWait();
  void CloseRoom();
  void Measure();
  void SyncStart(bool at_host);
  void LoadEnd();
  void SendRostersToNewGuests();
  // Host: the start of the running exchange to each guest that asked for the sync after it
  // began (it entered later than the others), once no match is under way.
  void StartLateGuests();
  // Host: a member of the room the host has not started holds the mode select, which waits for
  // every member of the room; one that never asks for its start is let go past the room's limit.
  void LetGoNewcomersNeverStarted();
  void Log(const char* utf8_text);

  TTurnqNet& net_;
  TSessionHost& host_;
  TOnlineLockStepGlue& glue_;
  TGlobalVEK& glb_;
  const TDirectRoomOptions options_;
  std::array<bool, 4> had_member_{};  // host: the members the rosters went to
  TLobbySessionEvents* lobby_ = nullptr;
  bool join_pending_ = false;  // a join is on its way and its result not yet taken
  uint8_t late_requests_ = 0;  // host: guests' requests taken in the mode select (bit 1 << slot)
  std::vector<THoldGuard> newcomer_waits_;  // host: the mode select's wait for each member slot
};

}  // namespace qx
