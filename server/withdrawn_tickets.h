// The withdrawn tickets: a request that comes with one of them (before its withdrawal, or
// again after the withdrawal undid it) does nothing. Each is kept with the address it came from,
// for a while, and the table is bounded so that a flood of withdrawals cannot grow it: an address
// holds a few, and when the table is full the address holding the most gives up its oldest (of
// addresses holding as many, the one whose oldest is oldest), so that fewer than kMaxTickets /
// kMaxPerAddress addresses never push out another address's ticket, and a ticket an address holds
// alone goes only once every other ticket kept is newer than it, whatever the addresses' text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

namespace qxlobby {

class TWithdrawnTickets {
 public:
  static constexpr std::size_t kMaxPerAddress = 32;
  static constexpr std::size_t kMaxTickets = 4096;

  // keep_ms: how long a ticket is kept after its last withdrawal.
  explicit TWithdrawnTickets(std::int64_t keep_ms) : keep_ms_(keep_ms) {}

  // Keeps `ticket` of `address` (again) from `now_ms`.
  void Keep(std::string_view address, std::string_view ticket, std::int64_t now_ms);
  // Whether `address` withdrew `ticket` and it is still kept at `now_ms`.
  bool Holds(std::string_view address, std::string_view ticket, std::int64_t now_ms) const;
  std::size_t Size() const { return size_; }

 private:
  struct TEntry {
    std::string Ticket;
    std::int64_t KeptMs = 0;  // the last withdrawal
    std::uint64_t Order = 0;  // when it was kept among all: smaller is older
  };
  using TAddressTickets = std::deque<TEntry>;  // oldest first

  void DropExpired(TAddressTickets& tickets, std::int64_t now_ms);
  // Makes way for one ticket: expired ones first, else the oldest of the fullest addresses.
  void MakeWay(std::int64_t now_ms);

  const std::int64_t keep_ms_;
  std::map<std::string, TAddressTickets, std::less<>> by_address_;
  std::size_t size_ = 0;
  std::uint64_t kept_ = 0;  // tickets kept so far: the next one's order
};

}  // namespace qxlobby
