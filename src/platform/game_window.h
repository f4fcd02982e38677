// The game's window on the desktop: a fixed client area that shows each
// presented frame, a caption, the minimised state and the close request; plus
// the application object it lives in and the start-up error box. The game
// code sees only these plain types; Qt stays inside.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// One item of a window menu (UTF-8 text, "&" marks the mnemonic). An empty
// text is a separator. shortcut: a key name such as "F1" or "Esc"; empty for none.
struct MenuItem {
  std::string text;
  std::string shortcut;
  std::function<void()> action;
};

// A menu of the menu bar: with items it drops down; without items it acts itself.
struct Menu {
  std::string text;
  std::vector<MenuItem> items;
  std::function<void()> action;
};

// Keys of the main window's own key handler: '0'..'9', and F1..F12 as 0x70..0x7B.
inline constexpr int kKeyF1 = 0x70;
inline constexpr int kKeyF2 = kKeyF1 + 1;
inline constexpr int kKeyF3 = kKeyF1 + 2;
inline constexpr int kKeyF4 = kKeyF1 + 3;
inline constexpr int kKeyF5 = kKeyF1 + 4;
inline constexpr int kKeyF6 = kKeyF1 + 5;
inline constexpr int kKeyF7 = kKeyF1 + 6;
inline constexpr int kKeyF8 = kKeyF1 + 7;
inline constexpr int kKeyF9 = kKeyF1 + 8;
inline constexpr int kKeyF10 = kKeyF1 + 9;
inline constexpr int kKeyF11 = kKeyF1 + 10;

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
  void Present(const uint32_t* pixels, int width, int height, int pitch,
               std::span<const FrameRect> changed) override;
  void ReleaseFrame() override;
  void SetDisplayHandlers(std::function<void()> on_lost, std::function<void()> on_repaint) override;
  void SetShownHandler(std::function<void()> on_shown) override;

  // Shows the window (window thread).
  void Show();
  // Hides the window (window thread).
  void Hide();
  // Sets the caption from Shift-JIS text; safe from any thread.
  void SetCaptionCp932(std::string_view cp932);
  // Writes Shift-JIS lines over the picture (developer watches; empty: none); any thread.
  void SetWatchLinesCp932(const std::vector<std::string>& cp932_lines);
  // The window is minimised; safe from any thread.
  bool IsMinimised() const { return minimised_.load(); }
  // Called on the window thread when the user asks to close the window; the
  // window stays open (the game decides when to end).
  void SetCloseHandler(std::function<void()> on_close);
  // Called on the window thread when the window is minimised (true) or comes back (false);
  // empty: nobody is told.
  void SetMinimiseHandler(std::function<void(bool)> on_minimise);
  // Replaces the menu bar (window thread).
  void SetMenus(const std::vector<Menu>& menus);
  // Called on the window thread for a digit or function key pressed in the window (key as
  // above, shift held); other keys are not reported.
  void SetKeyHandler(std::function<void(int key, bool shift)> on_key);
  // Restores the window from minimised and brings it to the front (window thread).
  void Raise();
  // The widget that shows the picture and takes the keyboard and mouse (window thread).
  QtPresenter* GameWidget() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::atomic<bool> minimised_{false};
};

}  // namespace platform
