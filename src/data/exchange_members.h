// The members that take part in the running lock-step exchange: those in the room
// when it started, a guest started later once its start went out between two
// matches, less any that left. A player who comes into the room while its match is
// played is a member of the room at once, but not of this match: every check that
// is about the match (the wait for inputs, the hash compare, the ready reports of a
// snapshot, the silence rule, the lag words, the menus between the mode select and
// the match) asks this set, never the room's list, so the newcomer is not waited for
// before its start. A guest builds it from its member list, in which the host shows a
// guest of the exchange only the members it started. Only the lock-step glue changes
// it; the others read it.
#pragma once

#include <atomic>
#include <cstdint>

#include "data/lock_step_records.h"

namespace qx {

class TExchangeMembers {
 public:
  // The exchange starts with exactly the members for which `in_room` answers true.
  template <typename InRoom>
  void Start(const InRoom& in_room) {
    uint8_t mask = 0;
    for (int32_t m = 0; m < kMembers; ++m) {
      mask |= in_room(m) ? Bit(m) : uint8_t{0};
    }
    mask_.store(mask);
  }
  // A guest whose start was sent joins the running exchange.
  void Add(int32_t member);
  // Members that left the room leave the exchange (`in_room` as for Start).
  template <typename InRoom>
  void DropGone(const InRoom& in_room) {
    for (int32_t m = 0; m < kMembers; ++m) {
      if (Has(m) && !in_room(m)) {
        mask_.fetch_and(static_cast<uint8_t>(~Bit(m)));
      }
    }
  }
  void Clear();
  bool Has(int32_t member) const;

 private:
  static uint8_t Bit(int32_t member) { return static_cast<uint8_t>(1u << member); }
  std::atomic<uint8_t> mask_{0};
};

}  // namespace qx
