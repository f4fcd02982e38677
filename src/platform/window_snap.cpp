#include "platform/window_snap.h"

#include <QEvent>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <vector>

#include "platform/screen_geometry.h"
#include "platform/snap_rules.h"
#include "platform/x_connection.h"

namespace platform {
namespace {

// A move or resize is over once the window has kept still this long with no button held.
constexpr int kStillMs = 150;
constexpr uint16_t kButtonsMask =
    XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;

ScreenRect RectOf(const QRect& r) {
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect QRectOf(const ScreenRect& r) {
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A pointer button is down (the window manager may still be dragging); false without X.
bool ButtonHeld(const QWidget& window) {
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr) {
    return false;
  }
  xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(
      connection, xcb_query_pointer(connection, static_cast<xcb_window_t>(window.winId())),
      nullptr);
  const bool held = pointer != nullptr && (pointer->mask & kButtonsMask) != 0;
  std::free(pointer);
  return held;
}

class SnapWatcher;

std::vector<QPointer<SnapWatcher>>& Watchers() {
  static std::vector<QPointer<SnapWatcher>> watchers;
  return watchers;
}

// Watches one window's moves and sizes; a child of the window.
class SnapWatcher final : public QObject {
 public:
  explicit SnapWatcher(QWidget& window) : QObject(&window), window_(window) {
    still_.setSingleShot(true);
    still_.setInterval(kStillMs);
    connect(&still_, &QTimer::timeout, this, [this] { Settle(); });
    window.installEventFilter(this);
  }

  const QWidget& Window() const { return window_; }

  // The window now rests where the game put it.
  void Placed() {
    rest_ = window_.geometry();
    still_.stop();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_) {
      switch (event->type()) {
        case QEvent::Show:
          rest_ = window_.geometry();
          break;
        case QEvent::Move:
        case QEvent::Resize:
          if (window_.isVisible()) {
            still_.start();
          }
          break;
        default:
          break;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // The move or resize has ended when nothing holds a button: the window snaps. Only
  // the client area counts: a border the window manager puts round it is no move.
  void Settle() {
    if (ButtonHeld(window_)) {
      still_.start();
      return;
    }
    const QRect client = window_.geometry();
    if (client == rest_ || !window_.isVisible()) {
      rest_ = client;
      return;
    }
    const QRect frame = window_.frameGeometry();
    const QMargins border(client.left() - frame.left(), client.top() - frame.top(),
                          frame.right() - client.right(), frame.bottom() - client.bottom());
    const ScreenRect area = WorkAreaAt(frame.center().x(), frame.center().y());
    std::vector<ScreenRect> others;
    for (const QPointer<SnapWatcher>& other : Watchers()) {
      if (other != nullptr && other != this && other->Window().isVisible()) {
        others.push_back(RectOf(other->Window().frameGeometry()));
      }
    }
    if (client.size() == rest_.size()) {
      window_.move(QRectOf(SnapMovingRect(RectOf(frame), area, others)).topLeft());
    } else {
      const SizingEdges dragged{client.left() != rest_.left(), client.top() != rest_.top(),
                                client.right() != rest_.right(), client.bottom() != rest_.bottom()};
      window_.setGeometry(
          QRectOf(SnapSizingRect(RectOf(frame), dragged, area, others)).marginsRemoved(border));
    }
    rest_ = window_.geometry();
  }

  QWidget& window_;
  QTimer still_;
  QRect rest_;  // the client area where the window last came to rest
};

SnapWatcher* WatcherOf(QWidget& window) {
  for (const QPointer<SnapWatcher>& watcher : Watchers()) {
    if (watcher != nullptr && &watcher->Window() == &window) {
      return watcher.data();
    }
  }
  return nullptr;
}

}  // namespace

void SnapWhenMoved(QWidget& window) {
  std::vector<QPointer<SnapWatcher>>& watchers = Watchers();
  std::erase_if(watchers, [](const QPointer<SnapWatcher>& w) { return w == nullptr; });
  if (WatcherOf(window) == nullptr) {
    watchers.push_back(new SnapWatcher(window));
  }
}

void PlaceWindow(QWidget& window, int32_t left, int32_t top) {
  if (window.pos() != QPoint(left, top)) {
    window.move(left, top);
  }
  if (SnapWatcher* watcher = WatcherOf(window)) {
    watcher->Placed();
  }
}

}  // namespace platform
