// Has the window thread carry out a change to a widget: at once when called on
// it, else queued to it without waiting (a worker never blocks on the
// window). A queued change is dropped when the widget is gone first.
#pragma once

#include <functional>

#include <QMetaObject>
#include <QThread>
#include <QWidget>

namespace platform {

inline void OnWindowThread(QWidget* widget, std::function<void()> change) {
  if (QThread::currentThread() == widget->thread()) {
    change();
    return;
  }
  QMetaObject::invokeMethod(widget, std::move(change), Qt::QueuedConnection);
}

}  // namespace platform
