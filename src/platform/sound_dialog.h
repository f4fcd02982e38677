// The sound page of the settings dialog: three track bars (music 0..20, effects
// 0..20, surround 0..4) that report every move, and "OK".
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace platform {

class GameWindow;

struct SoundPageTexts {
  std::string title;                  // the window's caption
  std::string heading;                // the page's title
  std::array<std::string, 3> labels;  // music, effects, surround
};

class SoundDialog {
 public:
  static constexpr int kBars = 3;
  // positions: the bars' start positions; on_change(bar, position) runs on every move.
  SoundDialog(const SoundPageTexts& texts, std::array<int, kBars> positions,
              std::function<void(int bar, int position)> on_change);
  ~SoundDialog();
  SoundDialog(const SoundDialog&) = delete;
  SoundDialog& operator=(const SoundDialog&) = delete;

  // Runs modally until "OK" or the window is closed, centred over the main window (null:
  // where the desktop puts it).
  void Exec(const GameWindow* over = nullptr);
  // For tests that move the bars.
  QWidget* Bar(int index) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
