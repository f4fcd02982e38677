// An input component with no hardware behind it: each device's buttons and
// axis signs are set by the caller, so pads can be driven from key words in
// tests and headless runs. With nothing set, no joystick is attached and
// nothing is pressed.
#pragma once

#include <array>
#include <cstdint>

#include "sound_input/input_device.h"
#include "sound_input/key_word.h"

namespace qx {

class THeadlessInputDevice : public TInputDevice {
 public:
  static constexpr int kMaxJoysticks = 16;

  int JoystickCount() const override { return joystick_count_; }
  bool Poll(bool accumulate, int device) override;
  bool ButtonDown(int button) const override;
  int AxisSign(int axis) const override;
  void SetKeyCode(int table, int slot, uint32_t code) override;
  void ClearKeyCodes() override;

  // Joysticks attached, clamped to 0..16.
  void SetJoystickCount(int n);
  // Device buttons 0..31 held on a device (bit b = button b); ignored for unknown devices.
  void SetButtons(int device, uint32_t buttons);
  // Axis signs of a device: x < 0 left, x > 0 right, y < 0 up, y > 0 down.
  void SetAxes(int device, int x, int y);
  // The device state a key word stands for: buttons 1..8 on device buttons 0..7, directions on
  // the axes, opposite directions cancelling as on the keyboard.
  void SetWord(int device, TKeyWord w);
  // A code bound by SetKeyCode; 0 for slots outside the tables.
  uint32_t KeyCode(int table, int slot) const;

 private:
  struct State {
    uint32_t buttons = 0;  // bit b: device button b held
    int x = 0;             // axis signs
    int y = 0;
  };
  static constexpr int kDeviceSlots = kDeviceFirstJoystick + kMaxJoysticks;

  bool Present(int device) const;

  int joystick_count_ = 0;
  std::array<State, kDeviceSlots> devices_{};
  State shared_{};  // the state of the last poll
  std::array<std::array<uint32_t, kKeySlotCount>, 2> key_codes_{};
};

}  // namespace qx
