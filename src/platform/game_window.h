// The game's window on the desktop: a fixed client area that shows each
// presented frame, a caption, the minimised state and the close request; plus
// the application object it lives in and the start-up error box. The game
// code sees only these plain types; Qt stays inside.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/presenter.h"

namespace platform {

class QtPresenter;

// The Qt application of a windowed run. One per process, created first on the
// thread that becomes the window thread.
class GuiApp {
 public:
  GuiApp(int& argc, char** argv);
  ~GuiApp();
  GuiApp(const GuiApp&) = delete;
  GuiApp& operator=(const GuiApp&) = delete;

  // Runs the window thread's event loop until Quit; returns the exit code.
  int Exec();
  // Ends Exec with this code (any thread).
  void Quit(int code);
  // Sets the application title (UTF-8).
  void SetTitle(std::string_view utf8);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A modal message box on the window thread (UTF-8 texts); works before any window exists.
void ShowErrorBox(std::string_view title_utf8, std::string_view text_utf8);

// The main window: its client area is the display's presenter widget, so the
// window is exactly the size of the picture (512k x 240k).
class GameWindow final : public Presenter {
 public:
  GameWindow();
  ~GameWindow() override;
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Presenter (window thread).
  void SetClientSize(int width, int height) override;
  void Present(const uint32_t* pixels, int width, int height, int pitch) override;
  void ReleaseFrame() override;
  void SetDisplayHandlers(std::function<void()> on_lost, std::function<void()> on_repaint) override;

  // Shows the window (window thread).
  void Show();
  // Hides the window (window thread).
  void Hide();
  // Sets the caption from Shift-JIS text; safe from any thread.
  void SetCaptionCp932(std::string_view cp932);
  // The window is minimised; safe from any thread.
  bool IsMinimised() const { return minimised_.load(); }
  // Called on the window thread when the user asks to close the window; the
  // window stays open (the game decides when to end).
  void SetCloseHandler(std::function<void()> on_close);
  // Called on the window thread when the window is minimised (true) or comes back (false);
  // empty: nobody is told.
  void SetMinimiseHandler(std::function<void(bool)> on_minimise);
  // Frames shown so far.
  int64_t FramesShown() const { return frames_.load(); }
  // The widget that shows the picture and takes the keyboard and mouse (window thread).
  QtPresenter* GameWidget() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::atomic<bool> minimised_{false};
  std::atomic<int64_t> frames_{0};
};

}  // namespace platform
