// The display: the back buffer every frame is drawn into, the keep list of
// texture surfaces that a lost display restores, the present that hands the
// finished frame to the window. Windowed
// only: the game never enters a full-screen mode and has no 3D device.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "graphics/display_surface.h"
#include "graphics/draw_rect.h"

namespace platform {
struct FrameRect;
class Presenter;
class ScreenSaverInhibitor;
}  // namespace platform

namespace qx {

class TDDDD {
 public:
  // presenter: where Present shows the frame (not owned; null when headless).
  explicit TDDDD(platform::Presenter* presenter = nullptr);
  ~TDDDD();
  TDDDD(const TDDDD&) = delete;
  TDDDD& operator=(const TDDDD&) = delete;

  // Applies the settings made after construction: with DisableScreenSaver the
  // screen saver is held off for as long as this display lives (or the process).
  void Loaded();

  // Opens the display in the window with a back buffer of Width x Height and
  // sets the client area to that size; with a window (a presenter) it also
  // applies Loaded. False (after CheckResult) when refused.
  bool ChangeToWindow(int32_t width, int32_t height);
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // Shows the back buffer in the window: the parts drawn since the last
  // present; nothing when the window already shows this picture.
  void Present();
  // Part of the back buffer was drawn: the next present shows it.
  void AddDamage(const TDrawRect& rect);
  // Colour-fills the whole back buffer / a rectangle of it with BackColor.
  void ClearBackBuffer();
  void FillRect(const TDrawRect& rect);

  // The back buffer (null before ChangeToWindow).
  TDDDDGenSurface* BackBuffer() { return back_.get(); }
  const TDDDDGenSurface* BackBuffer() const { return back_.get(); }

  // Keep list of texture surfaces; a surface adds and removes itself.
  void AddSurface(TDDDDSurface* surface);
  void RemoveSurface(TDDDDSurface* surface);

  // Restores the back buffer and every kept surface that was lost (marking the
  // kept ones Restored). Returns how many surfaces came back.
  int32_t RestoreSurfaces();
  // Held while surfaces are restored; the texture manager holds it while it
  // fills or remakes surfaces, so a restore on the window thread never clears
  // a surface that a load on the loop thread is writing.
  std::recursive_mutex& SurfaceMutex() { return surface_mutex_; }
  // The window's repaint: after a loss, restores what was lost and fires
  // OnRestore only when something was really restored; otherwise nothing.
  void Repaint();
  // The window was hidden and shown again (and tests): every surface is lost.
  void MarkAllLost();

  // For a failed display call (Result not 0) with HaltOnError: hands Halt the line
  // Text + "(Error Code(%x))", which says it on stderr and ends the program (the text
  // log ends with it, so stderr is the one place left). Returns Result.
  int32_t CheckResult(int32_t result, std::string_view text);

  // Writes the back buffer to a PNG file (RGB, 8 bits a channel).
  bool SaveBackBufferPng(const std::filesystem::path& file, std::string* error = nullptr) const;

  uint32_t BackColor = 0;                     // fill colour of ClearBackBuffer and FillRect
  bool DisableScreenSaver = true;             // applied by Loaded
  bool HaltOnError = true;                    // CheckResult ends the program on a failed call
  std::function<void()> OnRestore;            // something lost was restored: make textures again
  // What CheckResult calls to end the program (tests replace it).
  std::function<void(const std::string&)> Halt;

 private:
  platform::Presenter* presenter_;
  std::unique_ptr<TDDDDGenSurface> back_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::recursive_mutex surface_mutex_;
  // The keep list: loads add to it on the loop thread, restores walk it on the GUI thread.
  std::mutex keep_mutex_;
  std::vector<TDDDDSurface*> kept_;
  // Surface losses the last repaint has seen (TDDDDGenSurface::LossesSoFar).
  std::atomic<uint64_t> losses_seen_{0};
  // The parts of the back buffer drawn since the last present, and whether
  // the window shows this back buffer at all (else the next present shows it whole).
  std::vector<platform::FrameRect> damage_;
  bool shown_ = false;
  std::unique_ptr<platform::ScreenSaverInhibitor> screen_saver_;
};

}  // namespace qx
