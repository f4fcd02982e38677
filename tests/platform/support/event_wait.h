// Waiting on the window thread in tests: its events are taken while the
// wait lasts, so windows show, draw and answer xdotool's input meanwhile.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace qxtest {

inline constexpr int kWaitMs = 3000;

// Lets the window thread take its events until `done` holds (or the wait runs out).
inline bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < kWaitMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done()) {
      return true;
    }
    QThread::msleep(2);
  }
  return done();
}

}  // namespace qxtest
