// The configuration tool's dialog: each player's device, the shared keyboard
// keys (caught with "press a key"), the joysticks' buttons, joystick
// auto-assign, input in the background, window size and language. It knows
// nothing of the file: it edits plain fields and hands them to a save routine.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace platform {

struct ConfigFields {
  std::array<uint32_t, 2> pad_device{};  // 0 keyboard, 1..4 joystick 1..4
  std::array<uint16_t, 12> keys{};       // key codes: up, down, left, right, buttons 1..8
  std::array<std::array<uint16_t, 3>, 4> joy_buttons{};  // device buttons 0..31 per joystick
  bool auto_assign = false;
  bool background = false;
  bool double_size = false;
  bool english = false;  // the language: English, else Japanese
};

class ConfigDialog {
 public:
  // save: writes the fields; returns an empty text on success, else why it failed
  // (the dialog then shows it and stays open).
  ConfigDialog(const ConfigFields& fields, std::function<std::string(const ConfigFields&)> save);
  ~ConfigDialog();
  ConfigDialog(const ConfigDialog&) = delete;
  ConfigDialog& operator=(const ConfigDialog&) = delete;

  // Runs modally; true when the fields were saved.
  bool Exec();
  // The fields as the dialog shows them now.
  ConfigFields Fields() const;

  // For tests that drive the dialog with real events.
  QWidget* KeyButton(int index) const;
  QWidget* SaveButton() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
