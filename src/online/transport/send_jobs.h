// The key-send thread's pending control and bulk jobs, first in first out.
// A job replaces a pending one only when it is the same job again (the same
// kind, and for records the same slot, for control messages the same
// operation): a newer snapshot supersedes an older one, but a player record
// never pushes out another member's record and a bulk job never ends a ping
// series.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <vector>

namespace qx {

enum class TSendJobKind : uint8_t {
  kPingSeries = 1,  // host: five pings to one member, then the end of the series
  kEcho = 2,        // member: the echo of one ping
  kControl = 3,     // one control message, fast or reliable
  kSnapshot = 4,    // host: a packed snapshot with the key records
  kTeamData = 5,    // host: the packed rosters
  kRecord = 6,      // a packed player record
};

struct TSendJob {
  TSendJobKind Kind = TSendJobKind::kControl;
  uint32_t Key = 0;  // the slot of a record, the operation of a control message, else 0
  bool Reliable = false;
  std::vector<uint8_t> Message;  // the whole message to send (empty for a ping series)
};

class TSendJobQueue {
 public:
  // Queues a job; one that is the same job as a pending one takes its place.
  void Push(TSendJob job);
  // The first pending job, removed.
  std::optional<TSendJob> Pop();
  bool Empty() const { return jobs_.empty(); }
  size_t Size() const { return jobs_.size(); }
  void Clear() { jobs_.clear(); }
  // Drops every pending job whose kind is not one of `kept`.
  void DropAllBut(std::initializer_list<TSendJobKind> kept);

 private:
  std::deque<TSendJob> jobs_;
};

}  // namespace qx
