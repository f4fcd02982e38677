// The host's door: TCP connections that have not yet entered the room, and the
// addresses that sent wrong room passwords. A connection without an entry
// holds no place in the room; it may wait a short while, and only a few may
// wait at once. A stranger who sends wrong passwords is soon refused without
// a check, as the lobby refuses password tries, so that going to the host
// instead of the lobby gains no guesses. Times are the transport's clock.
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
  // A connection that has not entered within this long is closed.
  static constexpr int64_t kEntryDeadlineMs = 3000;
  // At most this many connections wait for their entry at once.
  static constexpr size_t kMaxWaiting = 8;
  // Wrong passwords one address may send in one window; after them its entries
  // are refused unchecked until the window has passed.
  static constexpr int kWrongEntriesPerWindow = 6;
  static constexpr int64_t kWrongEntryWindowMs = 10'000;
  // Addresses whose wrong passwords are remembered at once; beyond them a new
  // address's entries are refused unchecked while every window is still open.
  static constexpr size_t kMaxTrackedAddresses = 1024;

  explicit TEntryGate(platform::Clock& clock) : clock_(clock) {}

  // A new room: nothing waits and nothing is remembered.
  void Clear();

  // Connection `conn` from address `ip` waits for its entry. When kMaxWaiting
  // already wait, the oldest connection of the address that has the most of
  // them makes way: the connections returned are to be closed. A guest sends its
  // entry at once, so a crowd of silent connections, which are the oldest, never
  // keeps it out, and one address pushes out only its own.
  std::vector<uint32_t> Arrive(uint32_t conn, uint32_t ip);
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
  int64_t NowMs() const;
  bool WindowOpen(const TWindow& w, int64_t now) const;  // under lock_
  void DropClosedWindows(int64_t now);                   // under lock_

  platform::Clock& clock_;
  mutable std::mutex lock_;               // guards the two below
  std::map<uint32_t, TWaiting> waiting_;  // by connection
  std::map<uint32_t, TWindow> wrong_;     // by address
};

}  // namespace qx
