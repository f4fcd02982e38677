/*
 * Lets worker threads run a routine on the Qt GUI thread and block until it finishes, with a
 * shutdown switch that releases blocked callers. Each cross-thread call becomes a shared
 * PendingCall, registered in pending_calls, posted to the application object as a queued functor
 * and waited on through its condition variable. RunPending moves a call from queued to running to
 * finished, while StopSyncCalls flips queued calls to cancelled. The stopping flag, the registry
 * and the hooked application sit under registry_lock, each call's state sits under its own lock,
 * and no code here holds both at once.
 */
#include "platform/sync_call.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// One posted routine and its waiter.
struct PendingCall {
  // A call leaves kQueued only once, either to kRunning on the GUI thread or to kCancelled at
  // shutdown, whichever takes the lock first.
  enum class State { kQueued, kRunning, kFinished, kCancelled };

  std::mutex lock;  // guards state and error
  std::condition_variable changed;
  State state = State::kQueued;
  std::exception_ptr error;
  std::function<void()> fn;
};

std::mutex registry_lock;  // guards the three below
std::vector<std::shared_ptr<PendingCall>> pending_calls;
bool stopping = false;
// QPointer turns null when the application is destroyed, so a later application instance is hooked
// afresh.
QPointer<QCoreApplication> hooked_app;

// Runs on the GUI thread: skips a call that shutdown already released.
void RunPending(const std::shared_ptr<PendingCall>& call) {
  {
    const std::lock_guard<std::mutex> guard(call->lock);
    // A cancelled call's waiter has already returned kStopping, so the routine must not run.
    if (call->state != PendingCall::State::kQueued) {
      return;
    }
    call->state = PendingCall::State::kRunning;
  }
  std::exception_ptr error;
  try {
    // The routine runs outside the lock, so StopSyncCalls is not held up by it; StopSyncCalls sees
    // kRunning and leaves this call to finish.
    call->fn();
  } catch (...) {
    // The exception is carried to the waiting thread and rethrown there, instead of escaping into
    // the Qt event loop.
    error = std::current_exception();
  }
  {
    const std::lock_guard<std::mutex> guard(call->lock);
    call->error = error;
    call->state = PendingCall::State::kFinished;
  }
  call->changed.notify_all();
}

// Makes sure the application's end releases the waiters even when nobody
// calls StopSyncCalls. The caller holds registry_lock.
void HookApplication(QCoreApplication* app) {
  // Connecting only once per application gives one StopSyncCalls per signal rather than one per
  // call.
  if (hooked_app == app) {
    return;
  }
  hooked_app = app;
  // Both signals are hooked, so waiters are released whether the event loop quits or the
  // application object is destroyed.
  QObject::connect(app, &QCoreApplication::aboutToQuit, [] { StopSyncCalls(); });
  QObject::connect(app, &QObject::destroyed, [] { StopSyncCalls(); });
}

void Forget(const std::shared_ptr<PendingCall>& call) {
  const std::lock_guard<std::mutex> guard(registry_lock);
  pending_calls.erase(std::remove(pending_calls.begin(), pending_calls.end(), call),
                      pending_calls.end());
}

}  // namespace

SyncResult SyncCall(const std::function<void()>& fn) {
  QCoreApplication* const app = QCoreApplication::instance();
  // With no application, or when already on its thread, a posted call would never be serviced
  // while this thread waits. So fn runs here, and its exceptions propagate directly.
  if (app == nullptr || QThread::currentThread() == app->thread()) {
    {
      const std::lock_guard<std::mutex> guard(registry_lock);
      if (stopping) {
        return SyncResult::kStopping;
      }
    }
    fn();
    return SyncResult::kDone;
  }

  auto call = std::make_shared<PendingCall>();
  call->fn = fn;
  {
    const std::lock_guard<std::mutex> guard(registry_lock);
    // Checking stopping and registering under one lock means a call is either refused here or seen
    // by any later StopSyncCalls.
    if (stopping) {
      return SyncResult::kStopping;
    }
    HookApplication(app);
    pending_calls.push_back(call);
  }
  // The functor is queued to the application's thread, which runs it from whatever event loop is
  // spinning there.
  const bool posted = QMetaObject::invokeMethod(
      app, [call] { RunPending(call); }, Qt::QueuedConnection);
  if (!posted) {
    Forget(call);
    return SyncResult::kStopping;
  }

  PendingCall::State final_state;
  std::exception_ptr error;
  {
    std::unique_lock<std::mutex> guard(call->lock);
    // The predicate covers spurious wake-ups and a notify that came before this wait began.
    call->changed.wait(guard, [&call] {
      return call->state == PendingCall::State::kFinished ||
             call->state == PendingCall::State::kCancelled;
    });
    final_state = call->state;
    error = call->error;
  }
  // Each waiter removes its own entry; the posted lambda's copy keeps the PendingCall alive until
  // RunPending is done with it.
  Forget(call);
  if (final_state == PendingCall::State::kCancelled) {
    return SyncResult::kStopping;
  }
  if (error) {
    std::rethrow_exception(error);
  }
  return SyncResult::kDone;
}

void StopSyncCalls() {
  std::vector<std::shared_ptr<PendingCall>> released;
  {
    const std::lock_guard<std::mutex> guard(registry_lock);
    stopping = true;
    // Copies the list so that each call's lock is taken without registry_lock held. Entries stay
    // in the list for their waiters to Forget.
    released = pending_calls;
  }
  for (const auto& call : released) {
    bool cancelled = false;
    {
      const std::lock_guard<std::mutex> guard(call->lock);
      // Running calls are left alone; their waiters still get the result when RunPending finishes.
      if (call->state == PendingCall::State::kQueued) {
        call->state = PendingCall::State::kCancelled;
        cancelled = true;
      }
    }
    if (cancelled) {
      call->changed.notify_all();
    }
  }
}

void ResumeSyncCalls() {
  const std::lock_guard<std::mutex> guard(registry_lock);
  // Only clears the flag; the application hook stays in place.
  stopping = false;
}

bool SyncCallsStopped() {
  const std::lock_guard<std::mutex> guard(registry_lock);
  return stopping;
}

}  // namespace platform
