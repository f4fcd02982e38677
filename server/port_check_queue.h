// Port checks one at a time per source address: a check waits only behind the
// checks its own address asked for before it, never behind another address's,
// so however many addresses flood checks, a player's own starts at once.
// Shared by the server's threads.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace qxlobby {

class TPortCheckQueue {
 public:
  using TStart = std::function<void()>;

  // A check of `address` to be started by `start`: returned to be run at once
  // when the address has none running, else kept (and an empty one returned).
  TStart Submit(std::string_view address, TStart start);
  // The running check of `address` ended: its next check's start to run, or
  // an empty one when none waits.
  TStart Done(std::string_view address);

 private:
  std::mutex mutex_;
  // Addresses with a check running, each with the checks waiting behind it.
  std::map<std::string, std::deque<TStart>, std::less<>> waiting_;  // guarded by mutex_
};

}  // namespace qxlobby
