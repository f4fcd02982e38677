#include "platform/qt_presenter.h"

#include <xcb/xcb.h>

#include <QFontInfo>
#include <QFontMetrics>

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

#include <cstdlib>
#include <cstring>

#include "platform/x_connection.h"
#include "platform/x_shm_image.h"

namespace platform {
namespace {

// How soon a frame that found the shared image still being read tries again.
constexpr int kRetryMs = 1;

// Returns once the X server has handled every request sent before (one round
// trip); at once without X.
void WaitForWindowSystem() {
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr)
    return;
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace

QtPresenter::QtPresenter(QWidget* parent) : QWidget(parent) {
  // We paint every pixel ourselves; no background fill before each paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  if (XConnection() != nullptr) {
    // The picture has a window of its own on the X server from the start: the
    // shared image goes to (0, 0) of it, and Qt's paints go there too.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
  }
  retry_.setSingleShot(true);
  retry_.setInterval(kRetryMs);
  connect(&retry_, &QTimer::timeout, this, [this] { PutWaitingParts(); });
}

QtPresenter::~QtPresenter() = default;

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
  // The parts that changed, of the newest frame.
  QRegion region;
  for (const FrameRect& r : changed) {
    region += QRect(r.x, r.y, r.width, r.height);
  }
  if (SharedImage() != nullptr) {
    waiting_ += region;
    PutWaitingParts();
    return;
  }
  // The paint comes later, when the window thread gets to it; whatever
  // frame is newest then is the one painted. Only the changed parts are
  // copied into the window and sent to the window system.
  update(region);
}

XShmImage* QtPresenter::SharedImage() {
  if (shared_ != nullptr && (shared_->Width() != frame_.width() ||
                             shared_->Height() != frame_.height() || frame_.size() != size())) {
    shared_.reset();
    shared_tried_ = false;
  }
  // A frame of another size than the client area is scaled the Qt way.
  if (shared_ == nullptr && !shared_tried_ && !frame_.isNull() && frame_.size() == size() &&
      isVisible()) {
    shared_tried_ = true;
    xcb_connection_t* connection = XConnection();
    if (connection != nullptr) {
      shared_ = XShmImage::Open(connection, static_cast<uint32_t>(winId()), width(), height());
    }
    if (shared_ != nullptr) {
      waiting_ = QRegion(rect());  // what the window shows may be older than the frame
    }
  }
  return shared_.get();
}

void QtPresenter::PutWaitingParts() {
  if (shared_ == nullptr || frame_.isNull() || waiting_.isEmpty()) {
    return;
  }
  if (shared_->Busy()) {
    // The server still reads the last parts: these go with the next frame or soon.
    if (!retry_.isActive()) {
      retry_.start();
    }
    return;
  }
  if (!overlay_.empty()) {
    waiting_ += OverlayArea();  // the lines are written again over the new pixels
  }
  waiting_ &= QRegion(frame_.rect());
  uint32_t* shared = shared_->Pixels();
  const int width = shared_->Width();
  std::vector<FrameRect> parts;
  for (const QRect& part : waiting_) {
    const size_t row_bytes = static_cast<size_t>(part.width()) * sizeof(uint32_t);
    for (int y = part.top(); y <= part.bottom(); ++y) {
      const auto* from = reinterpret_cast<const uint32_t*>(frame_.constScanLine(y)) + part.left();
      std::memcpy(shared + static_cast<size_t>(y) * width + part.left(), from, row_bytes);
    }
    parts.push_back(FrameRect{part.x(), part.y(), part.width(), part.height()});
  }
  if (!overlay_.empty()) {
    QImage target(reinterpret_cast<uchar*>(shared), width, shared_->Height(),
                  static_cast<qsizetype>(width) * 4, QImage::Format_RGB32);
    QPainter painter(&target);
    painter.setFont(font());
    DrawOverlay(painter);
  }
  waiting_ = QRegion();
  if (on_repaint_)
    on_repaint_();
  shared_->Put(parts);
  AfterShowing();
}

void QtPresenter::AfterShowing() {
  if (on_shown_) {
    // The picture goes to the X server after this returns, in the same update.
    QMetaObject::invokeMethod(
        this,
        [this] {
          WaitForWindowSystem();
          if (on_shown_)
            on_shown_();
        },
        Qt::QueuedConnection);
  }
}

void QtPresenter::ReleaseFrame() {
  frame_ = QImage();
  waiting_ = QRegion();  // nothing reads the pixels any more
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
  QPainter painter(this);
  if (frame_.isNull()) {
    painter.fillRect(event->rect(), Qt::black);
    return;  // no frame was shown
  }
  AfterShowing();
  if (frame_.size() == size()) {
    // Each part asked for is copied one to one, and only that part.
    for (const QRect& part : event->region()) {
      painter.drawImage(part.topLeft(), frame_, part);
    }
  } else {
    painter.drawImage(rect(), frame_);
  }
  DrawOverlay(painter);
}

QRect QtPresenter::OverlayArea() const {
  constexpr int kMargin = 2;
  const int size = QFontInfo(font()).pixelSize();
  const QFontMetrics metrics(font());
  return QRect(0, 0, width(),
               2 * static_cast<int>(overlay_.size()) * size + kMargin + metrics.height());
}

void QtPresenter::DrawOverlay(QPainter& painter) const {
  if (overlay_.empty()) {
    return;
  }
  constexpr int kMargin = 2;
  const QFontMetrics metrics(font());
  const int size = QFontInfo(font()).pixelSize();
  painter.setPen(Qt::white);
  for (size_t i = 0; i < overlay_.size(); ++i) {
    const int top = 2 * static_cast<int>(i) * size + kMargin;
    painter.drawText(kMargin, top + metrics.ascent(), overlay_[i]);
  }
}

void QtPresenter::SetOverlayLines(std::vector<QString> lines) {
  if (lines != overlay_) {
    const QRect before = OverlayArea();
    overlay_ = std::move(lines);
    if (SharedImage() != nullptr) {
      waiting_ += before;  // old lines go with the pixels under them
      waiting_ += OverlayArea();
      PutWaitingParts();
      return;
    }
    update();
  }
}

bool QtPresenter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == windowHandle()) {
    // Qt answers an exposure from its own copy of the window, which the
    // frames sent through the shared image pass by, so the copy may hold a
    // picture of long ago. Marked for painting, the whole widget is painted
    // from the newest frame before the exposed parts are shown.
    update();
  }
  return QWidget::eventFilter(watched, event);
}

void QtPresenter::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!watches_exposures_ && windowHandle() != nullptr) {
    watches_exposures_ = true;
    windowHandle()->installEventFilter(this);
  }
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
