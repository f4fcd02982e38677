// Where the display's finished frame goes. The display draws every frame into
// its own back buffer; Present hands that buffer to the window. Headless runs
// use a presenter that shows nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace platform {

// A rectangle of a frame, in pixels.
struct FrameRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Sets the window's client area, in window pixels (512k x 240k); GUI thread.
  virtual void SetClientSize(int width, int height) = 0;
  // Shows a frame of X8R8G8B8 pixels, `pitch` pixels from row to row; the fourth
  // byte is ignored. Called on the GUI thread for each frame that differs from
  // the one shown; `changed` holds the parts that differ (the rest is as last
  // presented, from the same pixels), all of the frame when it is new. The
  // pixels are not copied: the window repaints from them, on the GUI thread,
  // until the next Present or ReleaseFrame, so they stay valid and change only
  // on the GUI thread until then.
  virtual void Present(const uint32_t* pixels, int width, int height, int pitch,
                       std::span<const FrameRect> changed) = 0;
  // Lets go of the pixels last presented, which are about to go away (the
  // window shows black until the next Present); GUI thread.
  virtual void ReleaseFrame() {}
  // Installs what the window calls on its own thread: `on_lost` when it was hidden
  // and shown again (the display's surfaces count as lost), `on_repaint` on every
  // repaint (the display restores what was lost). Either may be empty.
  virtual void SetDisplayHandlers(std::function<void()> on_lost,
                                  std::function<void()> on_repaint) = 0;
  // Installs what the window calls on its own thread once the window system
  // has taken each painted frame (benchmarks time frames there, a frame-limited
  // game run its first); may be empty.
  virtual void SetShownHandler(std::function<void()> on_shown) { (void)on_shown; }
};

// The presenter of headless runs: remembers the client size, shows nothing.
class NullPresenter : public Presenter {
 public:
  void SetClientSize(int width, int height) override {
    width_ = width;
    height_ = height;
  }
  void Present(const uint32_t*, int, int, int, std::span<const FrameRect>) override { ++frames_; }
  void SetDisplayHandlers(std::function<void()>, std::function<void()>) override {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Frames() const { return frames_; }

 private:
  int width_ = 0;
  int height_ = 0;
  int frames_ = 0;
};

}  // namespace platform
