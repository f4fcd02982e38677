#include "platform/qt_presenter.h"

#include <QPaintEvent>
#include <QPainter>

#include <cstring>

namespace platform {

QtPresenter::QtPresenter(QWidget* parent) : QWidget(parent) {
  // We paint every pixel ourselves; no background fill before each paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

void QtPresenter::SetClientSize(int width, int height) {
  setFixedSize(width, height);
}

void QtPresenter::Present(const uint32_t* pixels, int width, int height, int pitch) {
  if (pixels == nullptr || width <= 0 || height <= 0 || pitch < width)
    return;
  if (frame_.width() != width || frame_.height() != height) {
    frame_ = QImage(width, height, QImage::Format_RGB32);
  }
  for (int y = 0; y < height; ++y) {
    auto* dst = reinterpret_cast<uint32_t*>(frame_.scanLine(y));
    const uint32_t* src = pixels + static_cast<size_t>(y) * pitch;
    // The fourth byte of our pixels is not alpha; RGB32 wants it 0xFF.
    for (int x = 0; x < width; ++x)
      dst[x] = src[x] | 0xFF000000u;
  }
  update();
}

void QtPresenter::SetDisplayHandlers(std::function<void()> on_lost,
                                     std::function<void()> on_repaint) {
  on_lost_ = std::move(on_lost);
  on_repaint_ = std::move(on_repaint);
}

void QtPresenter::paintEvent(QPaintEvent* event) {
  if (on_repaint_)
    on_repaint_();
  QPainter painter(this);
  if (frame_.isNull()) {
    painter.fillRect(event->rect(), Qt::black);
    return;
  }
  painter.drawImage(rect(), frame_);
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
