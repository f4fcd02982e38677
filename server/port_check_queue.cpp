/*
 * Runs port checks one at a time per address: an address has a map entry only while a check of it
 * runs, and later checks wait in its deque in arrival order.
 */
#include "port_check_queue.h"

namespace qxlobby {

TPortCheckQueue::TStart TPortCheckQueue::Submit(std::string_view address, TStart start) {
  const std::lock_guard<std::mutex> hold(mutex_);
  const auto running = waiting_.find(address);
  if (running == waiting_.end()) {
    waiting_.emplace(std::string(address), std::deque<TStart>());
    return start;
  }
  running->second.push_back(std::move(start));
  return {};
}

TPortCheckQueue::TStart TPortCheckQueue::Done(std::string_view address) {
  const std::lock_guard<std::mutex> hold(mutex_);
  const auto running = waiting_.find(address);
  if (running == waiting_.end()) {
    return {};
  }
  if (running->second.empty()) {
    waiting_.erase(running);  // the table holds only addresses with a check running
    return {};
  }
  // The entry stays, since the start handed back becomes the running check.
  TStart next = std::move(running->second.front());
  running->second.pop_front();
  return next;
}

}  // namespace qxlobby
