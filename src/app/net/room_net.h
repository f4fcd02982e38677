// The peer network object as the frame loop and the scene controller see it:
// the global state's view of it plus the host test, the guest's TCP poll and
// the room window's log; and the network object that also answers the match
// scene. The online code implements it; the offline stand-in is never in a room.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/net/match_net.h"
#include "data/glb_links.h"

namespace qx {

class TRoomNet : public TNetView {
 public:
  // This machine hosts the room.
  virtual bool IsHost() const = 0;
  // Member slot m (0..3) is present in the room.
  virtual bool IsMember(int32_t member) const = 0;
  // Guest: polls the TCP connection once; true when anything was read.
  virtual bool PollClient() = 0;
  // Processes the window messages pending for the loop thread after a poll read something.
  virtual void ProcessPendingMessages() = 0;
  // Appends a line (Shift-JIS) to the room window's log.
  virtual void AddRoomLog(std::string_view text) = 0;
  // Guest: tells the host this member leaves the room; the host and a machine in no room do
  // nothing.
  virtual void LeaveRoom() = 0;
};

// The network object: one object is the room as the frame loop, the scene controller, the
// menus and the match scene see it. Both views ask the same questions of one room.
class TPeerNet : public TRoomNet, public TMatchNet {
 public:
  bool Active() const final { return IsActive(); }
};

// The stand-in of runs without online play (tests, benchmarks, qxsim, a game built without
// the online code): no room, member 0 is this machine.
class TOfflineNet final : public TPeerNet {
 public:
  bool IsActive() const override { return false; }
  int32_t OwnSlot() const override { return 0; }
  bool IsHost() const override { return false; }
  bool IsMember(int32_t member) const override { return member == 0; }
  bool PollClient() override { return false; }
  void ProcessPendingMessages() override {}
  void AddRoomLog(std::string_view) override {}
  void LeaveRoom() override {}
  int32_t AvgRttMs() const override { return 0; }
  void SleepMs(int32_t) override {}
};

}  // namespace qx
