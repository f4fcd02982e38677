// The device state a pad reads: the seam between the pads and the input
// component that polls keyboard and joysticks. The component reads one device
// at a time into one shared state; a pad polls its device and then reads the
// buttons and axis signs of that state within the same update.
#pragma once

#include <cstdint>

namespace qx {

// Device numbers of the input component.
inline constexpr int kDeviceKeyboard = 0;
inline constexpr int kDeviceMouse = 1;
inline constexpr int kDeviceFirstJoystick = 2;  // joystick j is device 2 + j

// Key-code table slots of the keyboard: 0..31 buttons, then the directions.
inline constexpr int kKeySlotUp = 32;
inline constexpr int kKeySlotDown = 33;
inline constexpr int kKeySlotLeft = 34;
inline constexpr int kKeySlotRight = 35;
inline constexpr int kKeySlotCount = 40;

inline constexpr int kDeviceButtonCount = 32;  // device buttons 0..31
inline constexpr int kAxisX = 0;               // axis index of left/right
inline constexpr int kAxisY = 1;               // axis index of up/down (negative is up)

class TInputDevice {
 public:
  virtual ~TInputDevice() = default;
  // Number of joysticks attached (fixed after start-up).
  virtual int JoystickCount() const = 0;
  // Reads one device into the shared state (or-ed in when accumulate); false, with the state
  // cleared, when the device is missing, negative or cannot be read. Called once per pad update.
  virtual bool Poll(bool accumulate, int device) = 0;
  // Device button 0..31 of the shared state is held; false for any other number.
  virtual bool ButtonDown(int button) const = 0;
  // Sign (-1, 0, 1) of axis 0..7 of the shared state after the dead zone; 0 for other axes.
  virtual int AxisSign(int axis) const = 0;
  // Binds a keyboard code to a slot (0..39) of key-code table 0 or 1; shared by every pad.
  virtual void SetKeyCode(int table, int slot, uint32_t code) = 0;
  // Unbinds every slot of both key-code tables.
  virtual void ClearKeyCodes() = 0;
};

}  // namespace qx
