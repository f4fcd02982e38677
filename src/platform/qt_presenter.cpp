#include "platform/qt_presenter.h"

#include <xcb/xcb.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <cstdlib>

namespace platform {
namespace {

// Returns once the X server has handled every request sent before (one round
// trip); at once without X.
void WaitForWindowSystem() {
  const auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr)
    return;
  xcb_connection_t* connection = x11->connection();
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace

QtPresenter::QtPresenter(QWidget* parent) : QWidget(parent) {
  // We paint every pixel ourselves; no background fill before each paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

void QtPresenter::SetClientSize(int width, int height) {
  setFixedSize(width, height);
}

void QtPresenter::Present(const uint32_t* pixels, int width, int height, int pitch,
                          std::span<const FrameRect> changed) {
  if (pixels == nullptr || width <= 0 || height <= 0 || pitch < width) {
    return;
  }
  // The frame is shown where it lies: wrapping it costs no copy and no pass
  // over its pixels. RGB32 reads ignore the fourth byte (QImage::pixel and
  // every conversion make it opaque), and a copy onto the window's RGB32
  // backing store carries it to a 24-bit visual that ignores it too.
  const auto* bits = reinterpret_cast<const uchar*>(pixels);
  const qsizetype bytes_per_line = static_cast<qsizetype>(pitch) * 4;
  if (frame_.constBits() != bits || frame_.width() != width || frame_.height() != height ||
      frame_.bytesPerLine() != bytes_per_line) {
    frame_ = QImage(bits, width, height, bytes_per_line, QImage::Format_RGB32);
    update();  // other pixels: all of them are new
    return;
  }
  // The paint comes later, when the window thread gets to it; whatever
  // frame is newest then is the one painted. Only the changed parts are
  // copied into the window and sent to the window system.
  QRegion region;
  for (const FrameRect& r : changed) {
    region += QRect(r.x, r.y, r.width, r.height);
  }
  update(region);
}

void QtPresenter::ReleaseFrame() {
  frame_ = QImage();
  update();
}

void QtPresenter::SetDisplayHandlers(std::function<void()> on_lost,
                                     std::function<void()> on_repaint) {
  on_lost_ = std::move(on_lost);
  on_repaint_ = std::move(on_repaint);
}

void QtPresenter::SetShownHandler(std::function<void()> on_shown) {
  on_shown_ = std::move(on_shown);
}

void QtPresenter::paintEvent(QPaintEvent* event) {
  if (on_repaint_)
    on_repaint_();
  if (on_shown_) {
    // The painted picture goes to the X server after this paint returns, in the same update.
    QMetaObject::invokeMethod(
        this,
        [this] {
          WaitForWindowSystem();
          if (on_shown_)
            on_shown_();
        },
        Qt::QueuedConnection);
  }
  QPainter painter(this);
  if (frame_.isNull()) {
    painter.fillRect(event->rect(), Qt::black);
    return;
  }
  if (frame_.size() == size()) {
    // Each part asked for is copied one to one, and only that part.
    for (const QRect& part : event->region()) {
      painter.drawImage(part.topLeft(), frame_, part);
    }
  } else {
    painter.drawImage(rect(), frame_);
  }
  if (!overlay_.empty()) {
    constexpr int kMargin = 2;
    const QFontMetrics metrics(font());
    const int size = QFontInfo(font()).pixelSize();
    painter.setPen(Qt::white);
    for (size_t i = 0; i < overlay_.size(); ++i) {
      const int top = 2 * static_cast<int>(i) * size + kMargin;
      painter.drawText(kMargin, top + metrics.ascent(), overlay_[i]);
    }
  }
}

void QtPresenter::SetOverlayLines(std::vector<QString> lines) {
  if (lines != overlay_) {
    overlay_ = std::move(lines);
    update();
  }
}

void QtPresenter::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (was_hidden_) {
    was_hidden_ = false;
    if (on_lost_)
      on_lost_();
    update();
  }
}

void QtPresenter::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  was_hidden_ = true;
}

}  // namespace platform
