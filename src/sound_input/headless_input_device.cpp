/*
 * Backs the pads with device states the caller sets: SetButtons, SetAxes and SetWord write one
 * slot per device, Poll copies or merges the polled device's slot into one shared state, and
 * ButtonDown and AxisSign read only that shared state, so a pad must poll before it reads.
 * Keyboard and mouse always count as present, and joysticks only below the set count. Key codes
 * are stored and returned but drive nothing.
 */
#include "sound_input/headless_input_device.h"

#include <algorithm>

namespace qx {

bool THeadlessInputDevice::Present(int device) const {
  if (device == kDeviceKeyboard || device == kDeviceMouse) {
    return true;
  }
  return device >= kDeviceFirstJoystick && device < kDeviceFirstJoystick + joystick_count_;
}

bool THeadlessInputDevice::Poll(bool accumulate, int device) {
  if (!Present(device)) {
    shared_ = State{};  // a failed read leaves a cleared state
    return false;
  }
  // Present keeps device below kDeviceSlots because the joystick count is clamped to 16, so this
  // index stays inside the array.
  const State& s = devices_[device];
  if (!accumulate) {
    shared_ = s;
    return true;
  }
  shared_.buttons |= s.buttons;
  // Accumulated axes: equal signs stay, opposite ones cancel.
  shared_.x = std::clamp(shared_.x + s.x, -1, 1);
  // For example, a shared x of 1 plus a polled x of -1 gives 0, while 1 plus 1 clamps back to 1.
  shared_.y = std::clamp(shared_.y + s.y, -1, 1);
  return true;
}

bool THeadlessInputDevice::ButtonDown(int button) const {
  return button >= 0 && button < kDeviceButtonCount && (shared_.buttons >> button & 1u) != 0;
}

int THeadlessInputDevice::AxisSign(int axis) const {
  if (axis == kAxisX) {
    return shared_.x;
  }
  if (axis == kAxisY) {
    return shared_.y;
  }
  return 0;
}

void THeadlessInputDevice::SetKeyCode(int table, int slot, uint32_t code) {
  if (table >= 0 && table < 2 && slot >= 0 && slot < kKeySlotCount) {
    key_codes_[table][slot] = code;
  }
}

void THeadlessInputDevice::ClearKeyCodes() {
  for (auto& table : key_codes_) {
    table.fill(0);
  }
}

uint32_t THeadlessInputDevice::KeyCode(int table, int slot) const {
  if (table >= 0 && table < 2 && slot >= 0 && slot < kKeySlotCount) {
    return key_codes_[table][slot];
  }
  return 0;
}

void THeadlessInputDevice::SetJoystickCount(int n) {
  joystick_count_ = std::clamp(n, 0, kMaxJoysticks);
}

void THeadlessInputDevice::SetButtons(int device, uint32_t buttons) {
  if (device >= 0 && device < kDeviceSlots) {
    devices_[device].buttons = buttons;
  }
}

void THeadlessInputDevice::SetAxes(int device, int x, int y) {
  if (device >= 0 && device < kDeviceSlots) {
    devices_[device].x = std::clamp(x, -1, 1);
    devices_[device].y = std::clamp(y, -1, 1);
  }
}

void THeadlessInputDevice::SetWord(int device, TKeyWord w) {
  const int up = (w & kKeyUp) ? 1 : 0;
  const int down = (w & kKeyDown) ? 1 : 0;
  const int left = (w & kKeyLeft) ? 1 : 0;
  const int right = (w & kKeyRight) ? 1 : 0;
  // Bits 0..7 of the word become device buttons 0..7. Up plus left gives axes x -1, y -1, and up
  // plus down gives y 0.
  SetButtons(device, w & 0x00FFu);
  SetAxes(device, right - left, down - up);
}

}  // namespace qx
