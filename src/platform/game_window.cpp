/*
 * Wraps Qt for the game: GuiApp owns the QApplication and its event loop, and GameWindow owns a
 * FrameWindow top-level widget. That widget holds the QtPresenter that shows frames and a menu bar
 * that stays hidden until menus are given. Most GameWindow calls are forwarded to the presenter or
 * to the frame. Handlers are stored as std::function members of FrameWindow, which its Qt event
 * overrides call. The minimised flag lives in GameWindow and FrameWindow only holds a reference to
 * it. Caption and overlay texts are converted from CP932 to UTF-8 on the caller's side and applied
 * through invokeMethod. A QPointer check inside the lambda skips the work if the widget has been
 * deleted by then.
 */
#include "platform/game_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <string>

#include "platform/qt_presenter.h"
#include "platform/text_codec.h"
#include "platform/window_snap.h"

namespace platform {

struct GuiApp::Impl {
  // QApplication keeps a reference to argc, which is why it is passed by reference.
  Impl(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
};

GuiApp::GuiApp(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {}

GuiApp::~GuiApp() = default;

int GuiApp::Exec() {
  return QApplication::exec();
}

void GuiApp::Quit(int code) {
  // The exit is queued, so it happens only after the current event handler has returned to the
  // loop. A Quit made before Exec takes effect once the loop starts.
  QMetaObject::invokeMethod(
      &impl_->app, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

void GuiApp::SetTitle(std::string_view utf8) {
  QApplication::setApplicationName(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())));
}

void ShowErrorBox(std::string_view title_utf8, std::string_view text_utf8) {
  // Without a screen (tests, CI) nobody could close the box: the caller's
  // message on stderr is all there is.
  const QString platform = QGuiApplication::platformName();
  // Platforms whose boxes no one could answer get no box, the same rule CanShowBoxes applies in
  // desktop.cpp.
  if (QApplication::instance() == nullptr || platform == "offscreen" || platform == "minimal") {
    return;
  }
  QMessageBox::critical(nullptr,
                        QString::fromUtf8(title_utf8.data(), static_cast<int>(title_utf8.size())),
                        QString::fromUtf8(text_utf8.data(), static_cast<int>(text_utf8.size())));
}

namespace {

// The top-level window around the presenter: follows its size, reports
// minimising and closing.
class FrameWindow final : public QWidget {
 public:
  explicit FrameWindow(std::atomic<bool>& minimised) : minimised_(minimised) {
    // Only the minimise and close buttons are requested, with no maximise, because the window
    // keeps a fixed size.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // SetFixedSize makes the window follow the presenter's size, so calls to SetClientSize resize
    // the whole window.
    layout->setSizeConstraint(QLayout::SetFixedSize);  // the client area is the picture
    presenter = new QtPresenter(this);
    layout->addWidget(presenter);
    menu_bar = new QMenuBar(this);
    // A non-native bar stays inside this window, and it is hidden until SetMenus gives it entries.
    menu_bar->setNativeMenuBar(false);
    menu_bar->hide();
    layout->setMenuBar(menu_bar);
    SnapWhenMoved(*this);
  }

  QtPresenter* presenter = nullptr;  // owned by this window
  QMenuBar* menu_bar = nullptr;      // owned by this window
  std::function<void()> on_close;
  std::function<void(bool)> on_minimise;
  std::function<void(int, bool)> on_key;

 protected:
  // Digit keys map to their ASCII codes and F1 to F12 map onto kKeyF1 onward, so F3 gives kKeyF1 +
  // 2. Auto-repeats, other keys and keys with no handler go to QWidget's default handling.
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    int code = 0;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
      code = '0' + (key - Qt::Key_0);
    } else if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
      code = kKeyF1 + (key - Qt::Key_F1);
    }
    if (code != 0 && on_key && !event->isAutoRepeat()) {
      on_key(code, (event->modifiers() & Qt::ShiftModifier) != 0);
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    // With a handler set, the close is refused and the handler decides what happens. Without one,
    // the window closes normally.
    if (on_close) {
      event->ignore();
      on_close();
    } else {
      event->accept();
    }
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange) {
      const bool minimised = (windowState() & Qt::WindowMinimized) != 0;
      // exchange stores the new state and returns the old one, so the handler hears only real
      // changes and not every state-change event, such as a move to full screen.
      if (minimised != minimised_.exchange(minimised) && on_minimise) {
        on_minimise(minimised);
      }
    }
    QWidget::changeEvent(event);
  }

 private:
  std::atomic<bool>& minimised_;
};

}  // namespace

struct GameWindow::Impl {
  // QPointer turns null if Qt deletes the window, which is what the null checks in the methods
  // below test.
  QPointer<FrameWindow> window;
};

GameWindow::GameWindow() : impl_(std::make_unique<Impl>()) {
  impl_->window = new FrameWindow(minimised_);
  // The window starts at 512 x 240, the normal size offered in the settings dialog.
  impl_->window->presenter->SetClientSize(512, 240);
}

GameWindow::~GameWindow() {
  // Deleting a null pointer does nothing, so this is fine after the window is already gone.
  delete impl_->window.data();
}

void GameWindow::SetClientSize(int width, int height) {
  // Sizes of zero or less are ignored.
  if (impl_->window != nullptr && width > 0 && height > 0) {
    impl_->window->presenter->SetClientSize(width, height);
  }
}

void GameWindow::Present(const uint32_t* pixels, int width, int height, int pitch,
                         std::span<const FrameRect> changed) {
  if (impl_->window == nullptr) {
    return;
  }
  impl_->window->presenter->Present(pixels, width, height, pitch, changed);
}

void GameWindow::ReleaseFrame() {
  if (impl_->window != nullptr) {
    impl_->window->presenter->ReleaseFrame();
  }
}

void GameWindow::SetDisplayHandlers(std::function<void()> on_lost,
                                    std::function<void()> on_repaint) {
  if (impl_->window != nullptr) {
    impl_->window->presenter->SetDisplayHandlers(std::move(on_lost), std::move(on_repaint));
  }
}

void GameWindow::SetShownHandler(std::function<void()> on_shown) {
  if (impl_->window != nullptr) {
    impl_->window->presenter->SetShownHandler(std::move(on_shown));
  }
}

void GameWindow::Show() {
  if (impl_->window != nullptr) {
    impl_->window->show();
  }
}

void GameWindow::Hide() {
  if (impl_->window != nullptr) {
    impl_->window->hide();
  }
}

void GameWindow::SetWatchLinesCp932(const std::vector<std::string>& cp932_lines) {
  std::vector<QString> lines;
  lines.reserve(cp932_lines.size());
  for (const std::string& line : cp932_lines) {
    const std::string utf8 = Cp932ToUtf8(line);
    lines.push_back(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())));
  }
  QPointer<QtPresenter> widget = GameWidget();
  if (widget == nullptr) {
    return;
  }
  // The queued call runs SetOverlayLines on the widget's thread even when the caller is on another
  // thread, and the lines are moved into the lambda.
  QMetaObject::invokeMethod(
      widget.data(),
      [widget, lines = std::move(lines)]() mutable {
        if (widget != nullptr) {
          widget->SetOverlayLines(std::move(lines));
        }
      },
      Qt::QueuedConnection);
}

void GameWindow::SetCaptionCp932(std::string_view cp932) {
  const std::string utf8 = Cp932ToUtf8(cp932);
  QPointer<FrameWindow> w = impl_->window;
  if (w == nullptr) {
    return;
  }
  // AutoConnection applies the title at once when called on the window's thread, and queues it
  // otherwise.
  QMetaObject::invokeMethod(
      w.data(),
      [w, utf8] {
        if (w != nullptr) {
          w->setWindowTitle(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())));
        }
      },
      Qt::AutoConnection);
}

QtPresenter* GameWindow::GameWidget() const {
  return impl_->window != nullptr ? impl_->window->presenter : nullptr;
}

void GameWindow::SetMenus(const std::vector<Menu>& menus) {
  if (impl_->window == nullptr) {
    return;
  }
  QMenuBar* bar = impl_->window->menu_bar;
  bar->clear();
  const auto text = [](const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  };
  for (const Menu& menu : menus) {
    // A menu with no items becomes a single clickable entry in the bar. Within a menu, an item
    // with empty text becomes a separator.
    if (menu.items.empty()) {
      QAction* act = bar->addAction(text(menu.text));
      QObject::connect(act, &QAction::triggered, bar, [fn = menu.action] {
        // An empty action is allowed, and triggering it does nothing.
        if (fn) {
          fn();
        }
      });
      continue;
    }
    QMenu* drop = bar->addMenu(text(menu.text));
    for (const MenuItem& item : menu.items) {
      if (item.text.empty()) {
        drop->addSeparator();
        continue;
      }
      QAction* act = drop->addAction(text(item.text));
      if (!item.shortcut.empty()) {
        act->setShortcut(QKeySequence(text(item.shortcut)));
        // WindowShortcut lets the shortcut fire whenever the game window is active.
        act->setShortcutContext(Qt::WindowShortcut);
        impl_->window->addAction(act);  // the shortcut works while the menu is closed
      }
      QObject::connect(act, &QAction::triggered, drop, [fn = item.action] {
        if (fn) {
          fn();
        }
      });
    }
  }
  // With no menus the bar is hidden, so the client area is only the picture.
  bar->setVisible(!menus.empty());
}

void GameWindow::SetKeyHandler(std::function<void(int key, bool shift)> on_key) {
  if (impl_->window != nullptr) {
    impl_->window->on_key = std::move(on_key);
  }
}

void GameWindow::Raise() {
  FrameWindow* w = impl_->window.data();
  if (w == nullptr) {
    return;
  }
  // The minimised flag is cleared before show, raise and activate, so a minimised window comes
  // back to the front.
  w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  w->show();
  w->raise();
  w->activateWindow();
}

void GameWindow::SetMinimiseHandler(std::function<void(bool)> on_minimise) {
  if (impl_->window != nullptr) {
    impl_->window->on_minimise = std::move(on_minimise);
  }
}

void GameWindow::SetCloseHandler(std::function<void()> on_close) {
  if (impl_->window != nullptr) {
    impl_->window->on_close = std::move(on_close);
  }
}

}  // namespace platform
