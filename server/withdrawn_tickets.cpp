/*
 * Keeps withdrawn tickets per address in oldest-first deques, with one running count and a global
 * order counter; Keep trims expired and surplus entries before adding, MakeWay evicts across
 * addresses when the total reaches kMaxTickets, and Holds only reads, so expired entries it meets
 * count as absent.
 */
#include "withdrawn_tickets.h"

#include <algorithm>

namespace qxlobby {

void TWithdrawnTickets::DropExpired(TAddressTickets& tickets, std::int64_t now_ms) {
  // Stops at the first entry still kept, relying on oldest-first order; an entry goes once
  // strictly more than keep_ms_ old, e.g. keep_ms_ 1000, kept at 0: still held at 1000, gone at
  // 1001.
  while (!tickets.empty() && now_ms - tickets.front().KeptMs > keep_ms_) {
    tickets.pop_front();
    --size_;
  }
}

void TWithdrawnTickets::MakeWay(std::int64_t now_ms) {
  for (auto it = by_address_.begin(); it != by_address_.end();) {
    DropExpired(it->second, now_ms);
    it = it->second.empty() ? by_address_.erase(it) : std::next(it);
  }
  if (size_ < kMaxTickets) {
    return;
  }
  // The most tickets first, then the oldest: an address's place in the text order counts for
  // nothing, so no address is the first to lose its ticket for its name alone.
  const auto chosen =
      std::min_element(by_address_.begin(), by_address_.end(), [](const auto& a, const auto& b) {
        const TAddressTickets& x = a.second;
        const TAddressTickets& y = b.second;
        // The order is reversed so min_element yields the biggest deque, ties going to the smaller
        // front Order: deques of 3 (front Order 9), 3 (front Order 5) and 1 lose the Order 5
        // ticket.
        return x.size() != y.size() ? x.size() > y.size() : x.front().Order < y.front().Order;
      });
  chosen->second.pop_front();
  --size_;
  if (chosen->second.empty()) {
    by_address_.erase(chosen);
  }
}

void TWithdrawnTickets::Keep(std::string_view address, std::string_view ticket,
                             std::int64_t now_ms) {
  auto found = by_address_.find(address);
  if (found != by_address_.end()) {
    TAddressTickets& tickets = found->second;
    DropExpired(tickets, now_ms);
    const auto same = std::find_if(tickets.begin(), tickets.end(),
                                   [ticket](const TEntry& e) { return e.Ticket == ticket; });
    if (same != tickets.end()) {
      tickets.erase(same);  // kept again: it moves to the newest place
      --size_;
    } else if (tickets.size() >= kMaxPerAddress) {
      tickets.pop_front();
      --size_;
    }
  }
  if (size_ >= kMaxTickets) {
    MakeWay(now_ms);
  }
  TAddressTickets& tickets = by_address_[std::string(address)];
  tickets.push_back({std::string(ticket), now_ms, kept_++});
  ++size_;
}

bool TWithdrawnTickets::Holds(std::string_view address, std::string_view ticket,
                              std::int64_t now_ms) const {
  const auto found = by_address_.find(address);
  if (found == by_address_.end()) {
    return false;
  }
  return std::any_of(found->second.begin(), found->second.end(), [&](const TEntry& e) {
    return e.Ticket == ticket && now_ms - e.KeptMs <= keep_ms_;
  });
}

}  // namespace qxlobby
