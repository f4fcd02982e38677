// Names of the configuration record's key codes, for the configuration tool.
// A code is named after the Linux input key that the key-code table maps to it.
#include <array>
#include <string>

#include "platform/key_mouse_state.h"

namespace platform {

namespace {

// This limit equals the one in the key-code table, so every Linux number that KeyCodeFromLinuxKey
// can map is searched.
constexpr uint32_t kLinuxKeyLimit = 128;

// Linux input key names, by key number (0 and gaps unnamed).
constexpr std::array<const char*, kLinuxKeyLimit> kLinuxNames = {"",
                                                                 "Esc",
                                                                 "1",
                                                                 "2",
                                                                 "3",
                                                                 "4",
                                                                 "5",
                                                                 "6",
                                                                 "7",
                                                                 "8",
                                                                 "9",
                                                                 "0",
                                                                 "-",
                                                                 "=",
                                                                 "Backspace",
                                                                 "Tab",
                                                                 "Q",
                                                                 "W",
                                                                 "E",
                                                                 "R",
                                                                 "T",
                                                                 "Y",
                                                                 "U",
                                                                 "I",
                                                                 "O",
                                                                 "P",
                                                                 "[",
                                                                 "]",
                                                                 "Enter",
                                                                 "Left Ctrl",
                                                                 "A",
                                                                 "S",
                                                                 "D",
                                                                 "F",
                                                                 "G",
                                                                 "H",
                                                                 "J",
                                                                 "K",
                                                                 "L",
                                                                 ";",
                                                                 "'",
                                                                 "`",
                                                                 "Left Shift",
                                                                 "\\",
                                                                 "Z",
                                                                 "X",
                                                                 "C",
                                                                 "V",
                                                                 "B",
                                                                 "N",
                                                                 "M",
                                                                 ",",
                                                                 ".",
                                                                 "/",
                                                                 "Right Shift",
                                                                 "Keypad *",
                                                                 "Left Alt",
                                                                 "Space",
                                                                 "Caps Lock",
                                                                 "F1",
                                                                 "F2",
                                                                 "F3",
                                                                 "F4",
                                                                 "F5",
                                                                 "F6",
                                                                 "F7",
                                                                 "F8",
                                                                 "F9",
                                                                 "F10",
                                                                 "Num Lock",
                                                                 "Scroll Lock",
                                                                 "Keypad 7",
                                                                 "Keypad 8",
                                                                 "Keypad 9",
                                                                 "Keypad -",
                                                                 "Keypad 4",
                                                                 "Keypad 5",
                                                                 "Keypad 6",
                                                                 "Keypad +",
                                                                 "Keypad 1",
                                                                 "Keypad 2",
                                                                 "Keypad 3",
                                                                 "Keypad 0",
                                                                 "Keypad .",
                                                                 "",
                                                                 "Zenkaku/Hankaku",
                                                                 "102nd",
                                                                 "F11",
                                                                 "F12",
                                                                 "Ro",
                                                                 "",
                                                                 "",
                                                                 "Henkan",
                                                                 "Katakana/Hiragana",
                                                                 "Muhenkan",
                                                                 "",
                                                                 "Keypad Enter",
                                                                 "Right Ctrl",
                                                                 "Keypad /",
                                                                 "Print Screen",
                                                                 "Right Alt",
                                                                 "",
                                                                 "Home",
                                                                 "Up",
                                                                 "Page Up",
                                                                 "Left",
                                                                 "Right",
                                                                 "End",
                                                                 "Down",
                                                                 "Page Down",
                                                                 "Insert",
                                                                 "Delete",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "Keypad =",
                                                                 "",
                                                                 "Pause",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "",
                                                                 "Yen",
                                                                 "Left Meta",
                                                                 "Right Meta",
                                                                 "Menu"};

}  // namespace

std::string KeyCodeName(int code) {
  // 0 and negative codes both name as "-".
  if (code <= 0) {
    return "-";
  }
  // This is a reverse lookup: each Linux number from 1 to 127 is mapped forward, and the first one
  // that lands on the code gives the name. KeyCodeFromLinuxKey maps the main block 1..83 to
  // itself, and each entry of the other-keys list targets a code no other number reaches. So every
  // code has at most one Linux number, and the order of the search only affects how soon it ends.
  for (uint32_t linux_code = 1; linux_code < kLinuxKeyLimit; ++linux_code) {
    // Unmapped Linux numbers give 0, which never equals a positive code. The empty-name test keeps
    // a mapped number with no name from returning "". Example: code 30 comes from Linux 30, whose
    // name is "A".
    if (KeyCodeFromLinuxKey(linux_code) == code && kLinuxNames[linux_code][0] != '\0') {
      // Example: code 0xC8 is reached from Linux 103, which is named "Up". Code 83 is reached from
      // Linux 83, named "Keypad .".
      return kLinuxNames[linux_code];
    }
  }
  // Any code that no Linux number maps to falls through to here. Example: 84 appears neither in
  // the main block nor in the other-keys list, so it names as "Key 84"; a code of 300 gives "Key
  // 300".
  return "Key " + std::to_string(code);
}

}  // namespace platform
