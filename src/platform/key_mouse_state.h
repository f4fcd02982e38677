// The keyboard and mouse of the game window as the window thread last saw
// them, published for the loop thread: one byte per key code of the
// configuration record's numbering, the cursor in client pixels of the game
// widget and the mouse buttons. Written only by the window's input filter;
// read by the input component once per frame.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace platform {

inline constexpr int kKeyCodeCount = 256;  // key codes 1..255; 0 is "none"
inline constexpr uint8_t kKeyHeld = 0x80;
inline constexpr uint8_t kMouseLeft = 0x01;
inline constexpr uint8_t kMouseRight = 0x02;
inline constexpr uint8_t kMouseMiddle = 0x04;

struct KeyMouseState {
  std::array<std::atomic<uint8_t>, kKeyCodeCount> keys{};  // kKeyHeld while held
  std::atomic<int32_t> mouse_x{-1};  // client pixels of the game widget (window scale included)
  std::atomic<int32_t> mouse_y{-1};
  std::atomic<uint8_t> mouse_buttons{0};  // kMouseLeft | kMouseRight | kMouseMiddle
  std::atomic<uint8_t> mouse_inside{0};   // the cursor is over the game widget
  std::atomic<uint8_t> foreground{0};     // the game window is the active window

  bool KeyDown(int code) const {
    return code > 0 && code < kKeyCodeCount &&
           (keys[static_cast<size_t>(code)].load(std::memory_order_relaxed) & kKeyHeld) != 0;
  }
  // Every key and mouse button up (the window lost the focus).
  void ReleaseAll() {
    for (auto& k : keys) {
      k.store(0, std::memory_order_relaxed);
    }
    mouse_buttons.store(0);
  }
};

// The configuration record's key code (the PC keyboard's set-1 scan code numbering, extended
// keys from 0x80) of a Linux input key code; 0 for a key the game does not know.
int KeyCodeFromLinuxKey(uint32_t linux_code);

// A key code's name for people ("Up", "Z", "Keypad 5"); "-" for 0.
std::string KeyCodeName(int code);

}  // namespace platform
