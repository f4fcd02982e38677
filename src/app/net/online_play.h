// The online play the game is built with, handed in by the executable: it
// makes the network object first (the scene controller, the menus and the
// match scene are built over it), then the lock-step glue and the session
// dispatcher once the controller exists. Runs without it (tests, benchmarks,
// qxsim) use the offline stand-ins.
#pragma once

#include <memory>

#include "app/net/lock_step_glue.h"
#include "app/net/room_net.h"
#include "app/net/session_dispatcher.h"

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
};

}  // namespace qx
