// The online play the game is built with, handed in by the executable: it
// makes the network object first (the scene controller, the menus and the
// match scene are built over it), then the lock-step glue and the session
// dispatcher once the controller exists. Runs without it (tests, benchmarks,
// qxsim) use the offline stand-ins.
#pragma once

#include <memory>
#include <string>

#include "app/net/lock_step_glue_api.h"
#include "app/net/room_net.h"
#include "app/net/session_dispatcher_api.h"
#include "app/net/sub_windows.h"

namespace platform {
class GameWindow;
}  // namespace platform

namespace qx {

class TGlobalVEK;
class TSessionHost;

class TOnlinePlay {
 public:
  virtual ~TOnlinePlay() = default;

  // The network object over the global state, made once before the scene controller; it
  // lives as long as the game (the game keeps it and ends it last).
  virtual std::unique_ptr<TPeerNet> MakeNet(TGlobalVEK& glb) = 0;
  // The glue the frame loop calls every frame.
  virtual std::unique_ptr<TLockStepGlue> MakeGlue(TPeerNet& net, TSessionHost& host) = 0;
  // The dispatcher of the session events, run once per frame on the window thread after the
  // close-down stage; it takes the pending event with TakeSessionEvent.
  virtual std::unique_ptr<TSessionDispatcher> MakeDispatcher(TPeerNet& net, TSessionHost& host) = 0;

  // The lobby server's address ("" when none is set); told before the game is made.
  virtual void SetLobbyAddress(std::string address) = 0;
  // The main window the room and lobby windows sit beside; told by the windowed game before
  // the game is made (without it there are no such windows). It must outlive the game.
  virtual void UseMainWindow(platform::GameWindow& window) = 0;
  // The room and lobby windows (the shell's window menu places them); null when there are none.
  virtual TSubWindows* SubWindows() = 0;
};

}  // namespace qx
