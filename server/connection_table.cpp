/*
 * Admits connections under a per-address share and a total place count, all under one mutex. An
 * entry moves from waiting to answering and back as requests arrive, moves to closing when its
 * last reply leaves, and is erased on Release. When the table is full, Admit evicts a waiting
 * entry that WaitingToMakeWay picks, and the slot closes that connection after the lock is
 * released.
 */
#include "connection_table.h"

#include <tuple>

namespace qxlobby {

TConnectionTable::TConnectionTable(TConnectionLimits limits) : limits_(limits) {}

TAdmission TConnectionTable::Admit(std::string_view address, std::weak_ptr<TMakesWay> connection) {
  TAdmission admission;
  const std::lock_guard<std::mutex> hold(mutex_);
  auto share = shares_.find(address);
  // An address already at its share is refused before any eviction, so it cannot push out other
  // addresses' connections.
  if (share != shares_.end() && share->second >= limits_.PerAddress) {
    return admission;
  }
  if (places_ >= limits_.Places) {
    const auto making_way = WaitingToMakeWay();
    if (making_way == entries_.end()) {
      return admission;  // every place is being answered
    }
    // The evicted entry's place and share are returned at once; lock() gives null if that
    // connection is already gone, and then nothing is closed.
    admission.MadeWay = making_way->second.Connection.lock();
    FreePlace(making_way->second);
    entries_.erase(making_way);
    share = shares_.find(address);  // the freed place may have been of the same address
  }
  if (share == shares_.end()) {
    share = shares_.emplace(std::string(address), 0).first;
  }
  ++share->second;
  ++places_;
  admission.Id = next_id_++;
  entries_.emplace(admission.Id, TEntry{share, TState::kWaiting, steps_++, std::move(connection)});
  return admission;
}

void TConnectionTable::Waiting(TConnectionId id) {
  const std::lock_guard<std::mutex> hold(mutex_);
  const auto found = entries_.find(id);
  // Only an answering entry goes back to waiting, with a fresh Since that makes it the youngest
  // candidate for eviction.
  if (found != entries_.end() && found->second.State == TState::kAnswering) {
    found->second.State = TState::kWaiting;
    found->second.Since = steps_++;
  }
}

bool TConnectionTable::Answering(TConnectionId id) {
  const std::lock_guard<std::mutex> hold(mutex_);
  const auto found = entries_.find(id);
  if (found == entries_.end() || found->second.State == TState::kClosing) {
    return false;
  }
  found->second.State = TState::kAnswering;
  return true;
}

bool TConnectionTable::Closing(TConnectionId id) {
  const std::lock_guard<std::mutex> hold(mutex_);
  const auto found = entries_.find(id);
  if (found == entries_.end() || found->second.State == TState::kClosing) {
    return false;
  }
  // Past the closing bound, the entry stays answering and keeps its place; Release frees that
  // place later.
  if (closing_ >= limits_.Closing) {
    found->second.State = TState::kAnswering;
    return false;
  }
  FreePlace(found->second);
  found->second.State = TState::kClosing;
  ++closing_;
  return true;
}

void TConnectionTable::Release(TConnectionId id) {
  const std::lock_guard<std::mutex> hold(mutex_);
  const auto found = entries_.find(id);
  if (found == entries_.end()) {
    return;
  }
  // A closing entry already gave its place back in Closing, so only the closing count drops here.
  if (found->second.State == TState::kClosing) {
    --closing_;
  } else {
    FreePlace(found->second);
  }
  entries_.erase(found);
}

TConnectionTable::TEntries::iterator TConnectionTable::WaitingToMakeWay() {
  // More places held first, then the older wait.
  const auto rank = [](const TEntry& entry) {
    // Example: address A holds 3 places and B holds 1. A's entries rank (-3, Since), below B's
    // (-1, Since), so A's waiter with the smallest Since is chosen.
    return std::make_tuple(-static_cast<std::int64_t>(entry.Share->second), entry.Since);
  };
  auto chosen = entries_.end();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->second.State != TState::kWaiting) {
      continue;
    }
    if (chosen == entries_.end() || rank(it->second) < rank(chosen->second)) {
      chosen = it;
    }
  }
  return chosen;
}

void TConnectionTable::FreePlace(TEntry& entry) {
  --places_;
  if (--entry.Share->second == 0) {
    shares_.erase(entry.Share);  // the table holds only addresses with places
  }
  entry.Share = shares_.end();
}

bool TConnectionSlot::Admit(std::weak_ptr<TMakesWay> connection) {
  const TAdmission admission = table_.Admit(address_, std::move(connection));
  if (admission.MadeWay) {
    admission.MadeWay->MakeWay();
  }
  id_ = admission.Id;
  return id_ != kNoConnection;
}

}  // namespace qxlobby
