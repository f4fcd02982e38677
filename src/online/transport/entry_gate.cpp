#include "online/transport/entry_gate.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace qx {

void TEntryGate::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  waiting_.clear();
  wrong_.clear();
}

TEntryGate::TWaitingMap::iterator TEntryGate::WhoMakesWay(uint32_t ip, int64_t now) {
  // Arrival order: by time, then by id (ids grow within a room).
  const auto earlier = [](TWaitingMap::iterator a, TWaitingMap::iterator b) {
    return std::pair(a->second.Since, a->first) < std::pair(b->second.Since, b->first);
  };
  struct TAddress {
    size_t Count = 0;
    TWaitingMap::iterator Oldest;
    TWaitingMap::iterator OldestPastGrace;
  };
  std::map<uint32_t, TAddress> by_ip;
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
    auto [place, fresh] = by_ip.try_emplace(it->second.Ip);
    TAddress& address = place->second;
    if (fresh) {
      address.Oldest = it;
      address.OldestPastGrace = waiting_.end();
    }
    ++address.Count;
    if (earlier(it, address.Oldest))
      address.Oldest = it;
    const bool past_grace = now - it->second.Since >= kEntryGraceMs;
    if (past_grace &&
        (address.OldestPastGrace == waiting_.end() || earlier(it, address.OldestPastGrace)))
      address.OldestPastGrace = it;
  }
  if (const auto own = by_ip.find(ip);
      own != by_ip.end() && own->second.Count >= kMaxWaitingPerAddress)
    return own->second.Oldest;
  // The door is full: only a connection past its grace makes way, from the address with the
  // most waiting (equally many: the one whose connection came first), so that a crowd from
  // many addresses pushes out its own before anyone else's.
  auto chosen = by_ip.end();
  for (auto it = by_ip.begin(); it != by_ip.end(); ++it) {
    if (it->second.OldestPastGrace == waiting_.end())
      continue;
    if (chosen == by_ip.end() || it->second.Count > chosen->second.Count ||
        (it->second.Count == chosen->second.Count &&
         earlier(it->second.OldestPastGrace, chosen->second.OldestPastGrace)))
      chosen = it;
  }
  return chosen == by_ip.end() ? waiting_.end() : chosen->second.OldestPastGrace;
}

TEntryGate::TArrival TEntryGate::Arrive(uint32_t conn, uint32_t ip) {
  std::lock_guard<std::mutex> guard(lock_);
  const int64_t now = platform::NowMs(clock_);
  const auto same_address = std::count_if(waiting_.begin(), waiting_.end(),
                                          [&](const auto& w) { return w.second.Ip == ip; });
  TArrival arrival;
  if (waiting_.size() >= kMaxWaiting ||
      static_cast<size_t>(same_address) >= kMaxWaitingPerAddress) {
    const auto way = WhoMakesWay(ip, now);
    if (way == waiting_.end())
      return arrival;  // every waiting connection is within its grace
    arrival.MadeWay.push_back(way->first);
    waiting_.erase(way);
  }
  waiting_[conn] = {ip, now};
  arrival.Admitted = true;
  return arrival;
}

bool TEntryGate::Jammed() const {
  std::lock_guard<std::mutex> guard(lock_);
  // Connections arrive in the order of their ids, so the first waiting one is the oldest.
  return waiting_.size() >= kMaxWaiting &&
         platform::NowMs(clock_) - waiting_.begin()->second.Since < kEntryGraceMs;
}

void TEntryGate::Leave(uint32_t conn) {
  std::lock_guard<std::mutex> guard(lock_);
  waiting_.erase(conn);
}

std::vector<uint32_t> TEntryGate::Overdue() {
  std::lock_guard<std::mutex> guard(lock_);
  const int64_t now = platform::NowMs(clock_);
  std::vector<uint32_t> overdue;
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (now - it->second.Since >= kEntryDeadlineMs) {
      overdue.push_back(it->first);
      it = waiting_.erase(it);
    } else {
      ++it;
    }
  }
  return overdue;
}

size_t TEntryGate::WaitingCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return waiting_.size();
}

bool TEntryGate::WindowOpen(const TWindow& w, int64_t now) const {
  // A clock that went back closes the window as well.
  return now >= w.Start && now - w.Start < kWrongEntryWindowMs;
}

void TEntryGate::DropClosedWindows(int64_t now) {
  for (auto it = wrong_.begin(); it != wrong_.end();)
    it = WindowOpen(it->second, now) ? std::next(it) : wrong_.erase(it);
}

bool TEntryGate::MayTryPassword(uint32_t ip) {
  std::lock_guard<std::mutex> guard(lock_);
  const int64_t now = platform::NowMs(clock_);
  const auto found = wrong_.find(ip);
  if (found == wrong_.end()) {
    if (wrong_.size() < kMaxTrackedAddresses)
      return true;
    DropClosedWindows(now);
    return wrong_.size() < kMaxTrackedAddresses;
  }
  return !WindowOpen(found->second, now) || found->second.Count < kWrongEntriesPerWindow;
}

void TEntryGate::CountWrongPassword(uint32_t ip) {
  std::lock_guard<std::mutex> guard(lock_);
  const int64_t now = platform::NowMs(clock_);
  auto found = wrong_.find(ip);
  if (found == wrong_.end()) {
    if (wrong_.size() >= kMaxTrackedAddresses)
      DropClosedWindows(now);
    if (wrong_.size() >= kMaxTrackedAddresses)
      return;  // MayTryPassword refuses this address until a window closes
    found = wrong_.emplace(ip, TWindow{now, 0}).first;
  }
  TWindow& window = found->second;
  if (!WindowOpen(window, now))
    window = TWindow{now, 0};
  ++window.Count;
}

}  // namespace qx
