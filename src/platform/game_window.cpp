#include "platform/game_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindowStateChangeEvent>
#include <string>

#include "platform/text_codec.h"

namespace platform {

struct GuiApp::Impl {
  Impl(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
};

GuiApp::GuiApp(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {}

GuiApp::~GuiApp() = default;

int GuiApp::Exec() {
  return QApplication::exec();
}

void GuiApp::Quit(int code) {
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
  if (QApplication::instance() == nullptr || platform == "offscreen" || platform == "minimal") {
    return;
  }
  QMessageBox::critical(nullptr,
                        QString::fromUtf8(title_utf8.data(), static_cast<int>(title_utf8.size())),
                        QString::fromUtf8(text_utf8.data(), static_cast<int>(text_utf8.size())));
}

namespace {

// The client area: paints the last presented frame, reports minimising and closing.
class FrameWidget final : public QWidget {
 public:
  FrameWidget(std::atomic<bool>& minimised) : minimised_(minimised) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
  }

  QImage frame;
  std::function<void()> on_close;
  std::function<void()> on_lost;
  std::function<void()> on_repaint;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (on_repaint) {
      on_repaint();
    }
    QPainter painter(this);
    if (frame.isNull()) {
      painter.fillRect(rect(), Qt::black);
    } else {
      painter.drawImage(0, 0, frame);
    }
  }
  void closeEvent(QCloseEvent* event) override {
    if (on_close) {
      event->ignore();
      on_close();
    } else {
      event->accept();
    }
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange) {
      const bool was = minimised_.load();
      const bool now = (windowState() & Qt::WindowMinimized) != 0;
      minimised_.store(now);
      // Shown again after being hidden: the display counts its surfaces as lost.
      if (was && !now && on_lost) {
        on_lost();
      }
    }
    QWidget::changeEvent(event);
  }

 private:
  std::atomic<bool>& minimised_;
};

}  // namespace

struct GameWindow::Impl {
  QPointer<FrameWidget> widget;
};

GameWindow::GameWindow() : impl_(std::make_unique<Impl>()) {
  impl_->widget = new FrameWidget(minimised_);
  impl_->widget->setFixedSize(512, 240);
}

GameWindow::~GameWindow() {
  delete impl_->widget.data();
}

void GameWindow::SetClientSize(int width, int height) {
  if (impl_->widget != nullptr && width > 0 && height > 0) {
    impl_->widget->setFixedSize(width, height);
  }
}

void GameWindow::Present(const uint32_t* pixels, int width, int height, int pitch) {
  FrameWidget* w = impl_->widget.data();
  if (w == nullptr || pixels == nullptr || width <= 0 || height <= 0 || pitch < width) {
    return;
  }
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      dst[x] = src[x] | 0xFF000000u;  // the fourth byte is not alpha here
    }
  }
  w->frame = std::move(image);
  w->update();
  frames_.fetch_add(1);
}

void GameWindow::SetDisplayHandlers(std::function<void()> on_lost,
                                    std::function<void()> on_repaint) {
  if (impl_->widget != nullptr) {
    impl_->widget->on_lost = std::move(on_lost);
    impl_->widget->on_repaint = std::move(on_repaint);
  }
}

void GameWindow::Show() {
  if (impl_->widget != nullptr) {
    impl_->widget->show();
  }
}

void GameWindow::Hide() {
  if (impl_->widget != nullptr) {
    impl_->widget->hide();
  }
}

void GameWindow::SetCaptionCp932(std::string_view cp932) {
  const std::string utf8 = Cp932ToUtf8(cp932);
  QPointer<FrameWidget> w = impl_->widget;
  if (w == nullptr) {
    return;
  }
  QMetaObject::invokeMethod(
      w.data(),
      [w, utf8] {
        if (w != nullptr) {
          w->setWindowTitle(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())));
        }
      },
      Qt::AutoConnection);
}

void GameWindow::SetCloseHandler(std::function<void()> on_close) {
  if (impl_->widget != nullptr) {
    impl_->widget->on_close = std::move(on_close);
  }
}

}  // namespace platform
