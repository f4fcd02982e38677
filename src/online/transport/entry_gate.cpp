#include "online/transport/entry_gate.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace qx {

namespace {

constexpr int64_t kMsPerSecond = 1000;

}  // namespace

int64_t TEntryGate::NowMs() const {
  return clock_.Now() / std::max<int64_t>(1, clock_.Frequency() / kMsPerSecond);
}

void TEntryGate::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  waiting_.clear();
  wrong_.clear();
}

std::vector<uint32_t> TEntryGate::Arrive(uint32_t conn, uint32_t ip) {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<uint32_t> to_close;
  // Arrival order: by time, then by id (ids grow within a room).
  const auto earlier = [](const auto& a, const auto& b) {
    return std::pair(a->second.Since, a->first) < std::pair(b->second.Since, b->first);
  };
  while (waiting_.size() >= kMaxWaiting) {
    using TIter = std::map<uint32_t, TWaiting>::iterator;
    // Per address: how many wait, and the oldest of them.
    std::map<uint32_t, std::pair<size_t, TIter>> by_ip;
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
      auto& [count, oldest] = by_ip.try_emplace(it->second.Ip, 0, it).first->second;
      ++count;
      if (earlier(it, oldest))
        oldest = it;
    }
    const auto busiest =
        std::max_element(by_ip.begin(), by_ip.end(), [&](const auto& a, const auto& b) {
          if (a.second.first != b.second.first)
            return a.second.first < b.second.first;
          // Equally many: the address whose oldest came first makes way.
          return earlier(b.second.second, a.second.second);
        });
    to_close.push_back(busiest->second.second->first);
    waiting_.erase(busiest->second.second);
  }
  waiting_[conn] = {ip, NowMs()};
  return to_close;
}

void TEntryGate::Leave(uint32_t conn) {
  std::lock_guard<std::mutex> guard(lock_);
  waiting_.erase(conn);
}

std::vector<uint32_t> TEntryGate::Overdue() {
  std::lock_guard<std::mutex> guard(lock_);
  const int64_t now = NowMs();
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
  const int64_t now = NowMs();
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
  const int64_t now = NowMs();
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
