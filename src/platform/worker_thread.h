// A named thread with a stop request, joined when it goes away: the frame
// loop, the key-send thread and the lobby worker each run in one.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace platform {

class WorkerThread {
 public:
  WorkerThread() = default;
  // Asks the thread to stop and joins it.
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts body on a new thread named `name` (at most 15 characters are shown
  // by the system). false when a thread already runs.
  bool Start(std::string name, std::function<void(const std::atomic<bool>& stop)> body);
  // Sets the stop flag the body watches; does not wait.
  void RequestStop() { stop_.store(true); }
  // Waits for the body to return (no-op when not started or already joined, or
  // when called from the thread itself).
  void Join();
  bool Running() const { return thread_.joinable(); }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace platform
