// The game's picture in a Qt widget: Present hands over the display's
// finished back buffer (wrapped as an RGB32 QImage, not copied) and asks for a
// paint of the parts that changed; the widget paints them from the newest
// frame into its client area when the window thread gets to it. A hide followed by a show counts as
// a lost display; every repaint lets the display restore what was lost.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

#include "platform/presenter.h"

namespace platform {

class QtPresenter : public QWidget, public Presenter {
 public:
  explicit QtPresenter(QWidget* parent = nullptr);

  void SetClientSize(int width, int height) override;
  void Present(const uint32_t* pixels, int width, int height, int pitch,
               std::span<const FrameRect> changed) override;
  void ReleaseFrame() override;
  void SetDisplayHandlers(std::function<void()> on_lost, std::function<void()> on_repaint) override;
  // After each paint the window thread waits for the X server to have handled
  // the paint's requests, then calls `on_shown`; without X it calls it at once.
  void SetShownHandler(std::function<void()> on_shown) override;

  // The last frame presented (what the next paint shows); it reads the
  // presented pixels in place.
  const QImage& Frame() const { return frame_; }
  // Lines written over the picture (developer watches): line i at x = 2, y = 2 i (font size)
  // + 2; empty lines leave their place free. Window thread.
  void SetOverlayLines(std::vector<QString> lines);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QImage frame_;
  std::function<void()> on_lost_;
  std::function<void()> on_repaint_;
  std::function<void()> on_shown_;
  bool was_hidden_ = false;
  std::vector<QString> overlay_;
};

}  // namespace platform
