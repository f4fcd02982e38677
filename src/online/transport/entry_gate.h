// The host's door: TCP connections that have not yet entered the room, and the
// addresses that sent wrong room passwords. A connection without an entry
// holds no place in the room, and the host cannot tell at the accept which one
// will bring a good entry, so the door goes by age and address. A new
// connection has a short grace, long enough for a guest's entry to come on a
// loaded machine; past it, it may be closed to let a newcomer wait in its
// place, and past a longer deadline it is closed anyway. The door holds as
// many as kCrowdAddresses addresses can fill, each up to its own cap, so a
// crowd from fewer addresses, reconnecting as fast as it likes, always leaves
// a place for a guest from elsewhere.
//
// A stranger who sends wrong passwords is soon refused without a check, as the
// lobby refuses password tries, so that going to the host instead of the lobby
// gains no guesses. Times are the transport's clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace qx {

class TEntryGate {
 public:
  // A waiting connection is never closed for a newcomer within this long of its arrival.
  static constexpr int64_t kEntryGraceMs = 3000;
  // A waiting connection is closed this long after its arrival whatever comes.
  static constexpr int64_t kEntryDeadlineMs = 10'000;
  // One address waits with at most this many connections: a newcomer beyond them closes the
  // address's own oldest. A few players behind one router may connect at the same moment.
  static constexpr size_t kMaxWaitingPerAddress = 4;
  // The door fills only from at least this many addresses, each at its cap; a waiting
  // connection costs one socket.
  static constexpr size_t kCrowdAddresses = 64;
  static constexpr size_t kMaxWaiting = kCrowdAddresses * kMaxWaitingPerAddress;
  // Wrong passwords one address may send in one window; after them its entries
  // are refused unchecked until the window has passed.
  static constexpr int kWrongEntriesPerWindow = 6;
  static constexpr int64_t kWrongEntryWindowMs = 10'000;
  // Addresses whose wrong passwords are remembered at once; beyond them a new
  // address's entries are refused unchecked while every window is still open.
  static constexpr size_t kMaxTrackedAddresses = 1024;

  // What the door does with a new connection.
  struct TArrival {
    bool Admitted = false;          // it waits for its entry; false: close it at once
    std::vector<uint32_t> MadeWay;  // waiting connections that make way: close them
  };

  explicit TEntryGate(platform::Clock& clock) : clock_(clock) {}

  // A new room: nothing waits and nothing is remembered.
  void Clear();

  // Connection `conn` from address `ip` asks to wait for its entry. An address at its cap
  // makes way with its own oldest. With the door full, the oldest connection past its grace
  // of the address with the most waiting makes way; with none past its grace, the newcomer
  // is refused.
  TArrival Arrive(uint32_t conn, uint32_t ip);
  // Every place is taken by a connection still within its grace: a connection that came now
  // would be refused (but for one of an address at its cap, which closes its own oldest).
  bool Jammed() const;
  // The connection entered, or closed: it no longer waits.
  void Leave(uint32_t conn);
  // The waiting connections past the deadline, which stop waiting: to be closed.
  std::vector<uint32_t> Overdue();
  size_t WaitingCount() const;

  // False while `ip` has used up its wrong passwords in the current window.
  bool MayTryPassword(uint32_t ip);
  // Counts a wrong password from `ip`.
  void CountWrongPassword(uint32_t ip);

 private:
  struct TWaiting {
    uint32_t Ip = 0;
    int64_t Since = 0;  // ms
  };
  struct TWindow {
    int64_t Start = 0;  // ms, when the first wrong password of this window came
    int Count = 0;
  };
  using TWaitingMap = std::map<uint32_t, TWaiting>;  // by connection
  // The connection to close for a newcomer from `ip` (waiting_.end(): none may go).
  TWaitingMap::iterator WhoMakesWay(uint32_t ip, int64_t now);  // under lock_
  bool WindowOpen(const TWindow& w, int64_t now) const;         // under lock_
  void DropClosedWindows(int64_t now);                          // under lock_

  platform::Clock& clock_;
  mutable std::mutex lock_;  // guards the two below
  TWaitingMap waiting_;
  std::map<uint32_t, TWindow> wrong_;  // by address
};

}  // namespace qx
