// The synchronised call: the loop thread has the window (Qt GUI) thread run a
// routine and waits for it, as it does each frame for the session dispatcher
// and the draw. The routine is posted as a queued call, so it also runs while
// a modal dialog spins its own event loop; at shutdown every waiter is
// released instead of waiting on a window thread that no longer listens.
#pragma once

#include <functional>

namespace platform {

enum class SyncResult {
  kDone,      // the routine ran (and returned normally)
  kStopping,  // the program is shutting down: the routine did not run
};

// Runs fn on the GUI thread and waits for it. An exception thrown by fn is
// rethrown here. Runs fn inline when called on the GUI thread itself, and in
// headless mode (no QApplication). After StopSyncCalls it returns kStopping
// at once without running fn.
SyncResult SyncCall(const std::function<void()>& fn);

// Shutdown: releases every waiter whose routine has not started (kStopping)
// and refuses later calls. Called by the window thread before it waits for
// the loop thread; also runs by itself when the application quits.
void StopSyncCalls();

// Accepts calls again after StopSyncCalls (a new application run).
void ResumeSyncCalls();

// True between StopSyncCalls and ResumeSyncCalls.
bool SyncCallsStopped();

}  // namespace platform
