#include "app/loop/main_loop_thread.h"

#include <utility>

namespace qx {

TMainLoopThread::TMainLoopThread(TFrameLoop& loop, TSyncCaller sync, std::function<void()> on_fatal)
    : loop_(loop), sync_(std::move(sync)), on_fatal_(std::move(on_fatal)) {
  thread_ = std::thread([this] { Execute(); });
}

TMainLoopThread::~TMainLoopThread() {
  Terminate();
  Join();
}

void TMainLoopThread::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
    thread_.join();
  }
}

void TMainLoopThread::Execute() {
  while (!terminated_.load()) {
    loop_.FrameStep();
    try {
      if (!loop_.RunWindowJobs(sync_)) {
        break;  // the window thread is shutting down
      }
    } catch (...) {
      // A failed dispatcher or draw ends the program from the window thread.
      try {
        if (on_fatal_) {
          sync_(on_fatal_);
        }
      } catch (...) {
      }
      terminated_.store(true);
      break;
    }
  }
  finished_.store(true);
}

}  // namespace qx
