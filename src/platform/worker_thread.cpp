/*
 * Wraps one std::thread that can start again only after a join, names it for the system, and stops
 * it cooperatively through an atomic flag the body polls.
 */
#include "platform/worker_thread.h"

#include <pthread.h>

namespace platform {

WorkerThread::~WorkerThread() {
  RequestStop();
  Join();
}

bool WorkerThread::Start(std::string name,
                         std::function<void(const std::atomic<bool>& stop)> body) {
  if (thread_.joinable()) {
    return false;
  }
  stop_.store(false);
  thread_ = std::thread([this, name = std::move(name), body = std::move(body)] {
    const std::string shown = name.substr(0, 15);
    pthread_setname_np(pthread_self(), shown.c_str());
    body(stop_);
  });
  return true;
}

void WorkerThread::Join() {
  // Joining from the body's own thread would deadlock, so such a call returns without waiting.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
    thread_.join();
  }
}

}  // namespace platform
