// Waiting on the window thread in tests: its events are taken while the
// wait lasts, so windows show, draw and answer xdotool's input meanwhile.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace qxtest {

// Only a guard against a hang: a wait ends as soon as its condition holds, and no loaded
// machine keeps a window, a lobby exchange or a dialog's tick from coming this long.
inline constexpr int kHangGuardMs = 60'000;
// A first try that has another way when it does not come (a focus that xdotool then gives).
inline constexpr int kFirstTryMs = 3000;

// Lets the window thread take its events until `done` holds (or `limit_ms` runs out).
inline bool WaitFor(const std::function<bool()>& done, int limit_ms = kHangGuardMs) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < limit_ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done()) {
      return true;
    }
    QThread::msleep(2);
  }
  return done();
}

}  // namespace qxtest
