// The online play the game is built with: the room's network object over the
// real sockets, the lock-step glue and the direct room's session events. The
// executable makes one and hands it to the game.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/net/online_play_api.h"
#include "online/lobby/lobby_transport.h"
#include "online/session/lobby_events.h"
#include "online/session/online_lock_step_glue.h"
#include "online/session/online_session_dispatcher.h"

namespace platform {
class NetFaults;
}  // namespace platform

namespace qx {

class TLobbyClient;
class TNetWindows;
class TTurnqNet;

class TDirectOnlinePlay final : public TOnlinePlay {
 public:
  struct TOptions {
    TDirectRoomOptions Room;
    std::shared_ptr<platform::NetFaults> Faults;  // null: no faults (the game)
    // The port of the rooms the lobby lists (tests give each room a port of its own).
    uint16_t LobbyRoomPort = TDirectRoomOptions::kDefaultPort;
    // Without the main window: where the lobby's lines go (Shift-JIS; may be empty).
    std::function<void(const std::string&)> LobbyLines;
    // Without the main window: the player and room counts the lobby window would show, each
    // time its lists change (may be empty).
    std::function<void(size_t players, size_t rooms)> LobbyCounts;
    // The lobby's time limits (a test waits less for a lobby that does not answer).
    platform::HttpLimits LobbyLimits = TLobbyHttp::kLimits;
    // How long the room waits for a member (tests wait less than the game).
    TLockStepLimits Limits;
  };

  TDirectOnlinePlay();
  explicit TDirectOnlinePlay(TOptions options);
  ~TDirectOnlinePlay() override;

  std::unique_ptr<TPeerNet> MakeNet(TGlobalVEK& glb) override;
  std::unique_ptr<TLockStepGlue> MakeGlue(TPeerNet& net, TSessionHost& host) override;
  std::unique_ptr<TSessionDispatcher> MakeDispatcher(TPeerNet& net, TSessionHost& host) override;
  void SetLobbyAddress(std::string address) override { lobby_url_ = std::move(address); }
  void UseMainWindow(platform::GameWindow& window) override { main_window_ = &window; }
  TSubWindows* SubWindows() override;
  // The lobby client of the dispatcher made last (null before MakeDispatcher); valid while
  // the game keeps its dispatcher.
  TLobbyClient* Lobby() const { return lobby_; }

  // The network object made last (null before MakeNet); valid while the game keeps it.
  TTurnqNet* Net() const { return net_; }
  // The room and lobby windows of the dispatcher made last (null without a main window).
  TNetWindows* Windows() const { return windows_; }

 private:
  TOptions options_;
  TTurnqNet* net_ = nullptr;
  TOnlineLockStepGlue* glue_ = nullptr;
  std::string lobby_url_;
  platform::GameWindow* main_window_ = nullptr;
  TNetWindows* windows_ = nullptr;  // the dispatcher made last owns them and the client
  TLobbyClient* lobby_ = nullptr;
};

}  // namespace qx
