/*
 * Pairs a locked flag with a condition variable. Each Set wakes at most one waiter, and the wait
 * that sees the flag clears it, so Sets made while nobody waits collapse into one.
 */
#include "platform/auto_reset_event.h"

namespace platform {

void AutoResetEvent::Set() {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    signalled_ = true;
  }
  // Notifies after unlocking so the woken waiter does not block on the mutex.
  changed_.notify_one();
}

void AutoResetEvent::Reset() {
  const std::lock_guard<std::mutex> guard(lock_);
  signalled_ = false;
}

void AutoResetEvent::Wait() {
  std::unique_lock<std::mutex> guard(lock_);
  changed_.wait(guard, [this] { return signalled_; });
  signalled_ = false;
}

bool AutoResetEvent::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> guard(lock_);
  if (!changed_.wait_for(guard, timeout, [this] { return signalled_; })) {
    return false;
  }
  signalled_ = false;
  return true;
}

}  // namespace platform
