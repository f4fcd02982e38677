// Keyboard and mouse of the game window, taken from Qt's events and published
// in a KeyMouseState. An application-wide event filter sees every key event
// meant for the game window before menus and shortcuts can take it; auto-repeat
// is ignored; every key is released when the window loses the focus. Keys are
// known by their native scan code; a key outside the table is dropped.
#pragma once

#include <memory>

#include "platform/key_mouse_state.h"

namespace platform {

class GameWindow;

class WindowInput {
 public:
  // Installs the filter for this window (window thread; the QApplication must exist). The
  // window and the state must outlive this object.
  WindowInput(GameWindow& window, KeyMouseState& state);
  ~WindowInput();
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
};

}  // namespace platform
