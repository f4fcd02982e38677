/*
 * Turns Qt key and mouse events for the game window into the atomic fields of a KeyMouseState. The
 * Filter watches the whole application, keeps only events whose widget lies in the game widget's
 * top-level window, and always lets the event continue. Keys reach the state through their X11
 * scan code; mouse position, buttons and inside come only from the game widget itself.
 */
#include "platform/window_input.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/game_window.h"
#include "platform/qt_presenter.h"

namespace platform {

namespace {

// X11 key codes are the Linux input numbers plus 8.
constexpr quint32 kX11KeyOffset = 8;

// Any button other than these three gives 0, so it sets no bit.
uint8_t MouseBit(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return kMouseLeft;
    case Qt::RightButton:
      return kMouseRight;
    case Qt::MiddleButton:
      return kMouseMiddle;
    default:
      return 0;
  }
}

// Rebuilds the whole held set from each event instead of tracking presses, e.g. left and middle
// held gives kMouseLeft | kMouseMiddle.
uint8_t MouseBits(Qt::MouseButtons buttons) {
  uint8_t bits = 0;
  for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    if (buttons & b) {
      bits |= MouseBit(b);
    }
  }
  return bits;
}

}  // namespace

class WindowInput::Filter final : public QObject {
 public:
  Filter(QWidget* game, KeyMouseState& state) : game_(game), state_(state) {
    if (game_ == nullptr) {
      return;  // no window: nothing to read
    }
    game_->setFocusPolicy(Qt::StrongFocus);
    game_->setMouseTracking(true);
    game_->setFocus();
    // Seeds foreground now, since the window may already be active and no WindowActivate would
    // follow.
    state_.foreground.store(game_->isActiveWindow() ? 1 : 0);
    qApp->installEventFilter(this);
  }
  ~Filter() override {
    if (qApp != nullptr) {
      qApp->removeEventFilter(this);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    // game_ is a QPointer, so once the game widget is destroyed the filter ignores every event.
    if (game_ == nullptr || widget == nullptr || widget->window() != game_->window()) {
      return false;
    }
    switch (event->type()) {
      case QEvent::ShortcutOverride:  // seen before a menu shortcut can swallow the press
      case QEvent::KeyPress:
        Key(static_cast<QKeyEvent*>(event), true);
        break;
      case QEvent::KeyRelease:
        Key(static_cast<QKeyEvent*>(event), false);
        break;
      case QEvent::WindowActivate:
        state_.foreground.store(1);
        break;
      case QEvent::WindowDeactivate:
      case QEvent::FocusOut:
        // Focus leaving some other widget of the same window keeps keys held; only the game widget
        // losing focus or the whole window deactivating releases them all.
        if (event->type() == QEvent::WindowDeactivate || widget == game_) {
          state_.ReleaseAll();
        }
        if (event->type() == QEvent::WindowDeactivate) {
          state_.foreground.store(0);
        }
        break;
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
        if (widget == game_) {
          Mouse(static_cast<QMouseEvent*>(event));
        }
        break;
      case QEvent::Enter:
        if (widget == game_) {
          state_.mouse_inside.store(1);
        }
        break;
      case QEvent::Leave:
        if (widget == game_) {
          state_.mouse_inside.store(0);
        }
        break;
      default:
        break;
    }
    return false;  // the event goes on as usual
  }

 private:
  void Key(const QKeyEvent* key, bool down) {
    if (key->isAutoRepeat()) {
      return;
    }
    // Example: scan code 38 becomes Linux key 30; a code below 8 is rejected first because the
    // unsigned subtraction would wrap.
    const quint32 native = key->nativeScanCode();
    if (native < kX11KeyOffset) {
      return;  // no scan code: not a key the table knows
    }
    const int code = KeyCodeFromLinuxKey(native - kX11KeyOffset);
    if (code == 0) {
      return;  // unknown key: dropped
    }
    state_.keys[static_cast<size_t>(code)].store(down ? kKeyHeld : 0);
  }

  void Mouse(const QMouseEvent* mouse) {
    const QPointF p = mouse->position();
    state_.mouse_x.store(static_cast<int32_t>(p.x()));
    state_.mouse_y.store(static_cast<int32_t>(p.y()));
    // Inside is recomputed from the position because a drag with a button held keeps delivering
    // moves outside the widget.
    state_.mouse_inside.store(game_->rect().contains(p.toPoint()) ? 1 : 0);
    state_.mouse_buttons.store(MouseBits(mouse->buttons()));
  }

  QPointer<QWidget> game_;
  KeyMouseState& state_;
};

WindowInput::WindowInput(GameWindow& window, KeyMouseState& state)
    : filter_(std::make_unique<Filter>(window.GameWidget(), state)) {}

WindowInput::~WindowInput() = default;

}  // namespace platform
