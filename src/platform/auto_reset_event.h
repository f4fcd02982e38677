// An event that releases one waiter and resets itself, the way the loop and
// network threads hand work to each other.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

class AutoResetEvent {
 public:
  explicit AutoResetEvent(bool initially_set = false) : signalled_(initially_set) {}
  AutoResetEvent(const AutoResetEvent&) = delete;
  AutoResetEvent& operator=(const AutoResetEvent&) = delete;

  // Sets the event; one waiter (now or later) passes and clears it.
  void Set();
  // Clears the event without releasing anyone.
  void Reset();
  // Waits until the event is set, then clears it.
  void Wait();
  // As Wait, giving up after timeout: true when the event was taken.
  bool WaitFor(std::chrono::milliseconds timeout);

 private:
  std::mutex lock_;  // guards signalled_
  std::condition_variable changed_;
  bool signalled_;
};

}  // namespace platform
