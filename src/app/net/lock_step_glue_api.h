// The lock-step side of a frame, as the frame loop calls it: received key
// records in, the resynchronisation state, the hold check, the wait for the
// members' inputs and the frame's send. The online session code implements it;
// offline the stand-in does nothing.
#pragma once

#include <array>
#include <cstdint>

#include "data/lock_step_records.h"

namespace qx {

// The input delay every room plays with, in frames: a member's input of frame f is played
// on frame f + kUsedDelay on every peer.
inline constexpr uint8_t kUsedDelay = 8;
// The least input delay a sync start may carry: with none, every peer would wait for the
// others' inputs of the very frame it is about to step.
inline constexpr uint8_t kMinInputDelay = 1;
// Frames between two key records a peer sends.
inline constexpr int32_t kSendInterval = 2;
// No member waited for: the frame's inputs are all in.
inline constexpr int32_t kNoMemberWaited = -1;
// The frame number the frame step gives a received key record once it has taken it: whatever
// comes after it, a new exchange's or match's first record too, is newer.
inline constexpr int32_t kTakenFrame = -1;

// Whether a received key record of frame `incoming` is newer than the one of frame `stored`
// waiting for the frame step: any record is, when that one was taken; else frame counters wrap,
// and newer is a positive signed difference.
inline constexpr bool IsNewerRecord(uint32_t incoming, uint32_t stored) {
  return stored == static_cast<uint32_t>(kTakenFrame) ||
         static_cast<int32_t>(incoming - stored) > 0;
}

// How many frames a peer may step beyond the newest input it holds of any member. Never more
// than the delay, so each member's input of the frame to step is there; and never so far that
// a member's newest record, sent again while the slowest peer waits, would no longer carry the
// input that peer waits for (record frame minus 14 at most the waited frame).
inline constexpr int32_t StepAheadLimit(int32_t delay) {
  return delay < kRcvInputCount - delay ? delay : kRcvInputCount - delay;
}

// The farthest a genuine key record can be ahead of the receiver's frame counter: no peer
// steps a frame before it holds every member's input of that frame, so none gets further
// ahead of another than the input delay, and its records say so one send interval late.
inline constexpr int32_t MostFramesAhead(int32_t delay) {
  return delay + kSendInterval;
}

class TLockStepGlue {
 public:
  virtual ~TLockStepGlue() = default;

  // Copies the received key records into the scene buffers (under the receive lock).
  virtual void CopyNetKeys() = 0;
  // Advances the exchange and resynchronisation state machine.
  virtual void HandleSyncState() = 0;
  // True when a snapshot is under way and this frame's logic must be held.
  virtual bool CheckResync() = 0;
  // The member whose input of the frame about to be stepped has not come yet (the lowest
  // slot), or kNoMemberWaited. Outside a networked match nobody is waited for.
  virtual int32_t MemberWaitedFor() = 0;
  // A frame held for a member's input: every fourth one sends the newest records again, so
  // that a lost datagram never stalls the room.
  virtual void HeldPass() = 0;
  // Sends this frame's records (every second frame while the exchange runs).
  virtual void SendSceneSync() = 0;
  // Host: puts these lag words into its own key record (one per member slot),
  // so that the next record sent tells each guest how far behind it is.
  virtual void SetHostLagWords(const std::array<int16_t, kMembers>& words) = 0;
};

// The stand-in of runs without online play (tests, benchmarks, qxsim, a game built without
// the online code): nothing arrives, nothing is held, nothing is sent.
class TOfflineLockStepGlue final : public TLockStepGlue {
 public:
  void CopyNetKeys() override {}
  void HandleSyncState() override {}
  bool CheckResync() override { return false; }
  int32_t MemberWaitedFor() override { return kNoMemberWaited; }
  void HeldPass() override {}
  void SendSceneSync() override {}
  void SetHostLagWords(const std::array<int16_t, kMembers>&) override {}
};

}  // namespace qx
