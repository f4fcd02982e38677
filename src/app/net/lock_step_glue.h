// The lock-step side of a frame, as the frame loop calls it: received key
// records in, the resynchronisation state, the hold check and the frame's send.
// The online session code implements it; offline the stand-in does nothing.
#pragma once

#include <array>
#include <cstdint>

namespace qx {

class TLockStepGlue {
 public:
  virtual ~TLockStepGlue() = default;

  // Copies the received key records into the scene buffers (under the receive lock).
  virtual void CopyNetKeys() = 0;
  // Advances the exchange and resynchronisation state machine.
  virtual void HandleSyncState() = 0;
  // True when a snapshot is under way and this frame's logic must be held.
  virtual bool CheckResync() = 0;
  // Sends this frame's records (every second frame while the exchange runs).
  virtual void SendSceneSync() = 0;
  // Host: puts these lag words into its own key record (one per member slot),
  // so that the next record sent tells each guest how far behind it is.
  virtual void SetHostLagWords(const std::array<int16_t, 4>& words) = 0;
};

// The stand-in of runs without online play (tests, benchmarks, qxsim, a game built without
// the online code): nothing arrives, nothing is held, nothing is sent.
class TOfflineLockStepGlue final : public TLockStepGlue {
 public:
  void CopyNetKeys() override {}
  void HandleSyncState() override {}
  bool CheckResync() override { return false; }
  void SendSceneSync() override {}
  void SetHostLagWords(const std::array<int16_t, 4>&) override {}
};

}  // namespace qx
