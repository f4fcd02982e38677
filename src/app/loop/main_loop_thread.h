// The main-loop thread: runs frames on a thread of its own until it is
// terminated. Each pass runs the frame's logic, then hands the session
// dispatcher and the draw to the window thread as synchronised calls, so
// drawing never overlaps a logic step.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "app/loop/frame_loop.h"

namespace qx {

class TMainLoopThread {
 public:
  // Starts the thread at once. Sync runs a routine on the window thread (the
  // platform's synchronised call; inline when headless). OnFatal runs through
  // Sync when the dispatcher or the draw failed: it ends the application.
  TMainLoopThread(TFrameLoop& loop, TSyncCaller sync, std::function<void()> on_fatal);
  // Terminates and joins.
  ~TMainLoopThread();
  TMainLoopThread(const TMainLoopThread&) = delete;
  TMainLoopThread& operator=(const TMainLoopThread&) = delete;

  // Asks the loop to stop after the frame under way (any thread).
  void Terminate() { terminated_.store(true); }
  // The loop has left its last frame.
  bool Finished() const { return finished_.load(); }
  // Waits for the thread to end (never from the loop thread itself).
  void Join();

 private:
  void Execute();

  TFrameLoop& loop_;
  const TSyncCaller sync_;
  const std::function<void()> on_fatal_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace qx
