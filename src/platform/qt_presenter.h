// The game's picture in a Qt widget: Present hands over the display's
// finished back buffer (wrapped as an RGB32 QImage, not copied). Under an X
// server with shared memory the parts that changed go from there into memory
// the server reads and are shown at once, past Qt's painting; otherwise the
// widget is asked for a paint of them and paints them from the newest frame
// into its client area when the window thread gets to it. Exposures and
// grabs paint the Qt way in both cases, and an exposure paints the whole
// newest frame (what the window system showed before is not trusted). A hide
// followed by a show counts as a lost display; every repaint lets the display
// restore what was lost.
#pragma once

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "platform/presenter.h"

class QPainter;

namespace platform {

class XShmImage;

class QtPresenter : public QWidget, public Presenter {
 public:
  explicit QtPresenter(QWidget* parent = nullptr);
  ~QtPresenter() override;

  void SetClientSize(int width, int height) override;
  void Present(const uint32_t* pixels, int width, int height, int pitch,
               std::span<const FrameRect> changed) override;
  void ReleaseFrame() override;
  void SetDisplayHandlers(std::function<void()> on_lost, std::function<void()> on_repaint) override;
  // After each paint of a frame (not the black of a window without one) the
  // window thread waits for the X server to have handled the paint's
  // requests, then calls `on_shown`; without X it calls it at once.
  void SetShownHandler(std::function<void()> on_shown) override;

  // The last frame presented (what the next paint shows); it reads the
  // presented pixels in place.
  const QImage& Frame() const { return frame_; }
  // Frames go to the X server through shared memory (else through Qt's paints).
  bool ShowsThroughSharedMemory() const { return shared_ != nullptr; }
  // Lines written over the picture (developer watches): line i at x = 2, y = 2 i (font size)
  // + 2; empty lines leave their place free. Window thread.
  void SetOverlayLines(std::vector<QString> lines);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // Sees the exposures of the picture's own window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The shared image for the frame's size, opened on first use; null when
  // there is none to be had (no X server, no extension, another size).
  XShmImage* SharedImage();
  // Sends the parts waiting for the shared image, or waits for it to be free.
  void PutWaitingParts();
  // The part of the picture the overlay lines cover.
  QRect OverlayArea() const;
  void DrawOverlay(QPainter& painter) const;
  // Tells the display a frame went to the window system (as a paint does).
  void AfterShowing();

  QImage frame_;
  std::unique_ptr<XShmImage> shared_;
  bool shared_tried_ = false;  // opening was tried for the current size
  QRegion waiting_;            // parts not yet sent through the shared image
  QTimer retry_;               // sends them once the server has read the last ones
  std::function<void()> on_lost_;
  std::function<void()> on_repaint_;
  std::function<void()> on_shown_;
  bool was_hidden_ = false;
  bool watches_exposures_ = false;
  std::vector<QString> overlay_;
};

}  // namespace platform
