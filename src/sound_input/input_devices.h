// The input component of the running game: the game window's keyboard and
// mouse (published by the window's input filter) and the joysticks, read one
// device at a time into one shared device state on request. The keyboard is
// presented like a joystick: key-code tables map keys onto 32 logical buttons
// and four directions, so the pads read keyboard and joysticks alike.
// Joystick axes pass through a dead zone.
//
// Threads: Initialize on the window thread at start-up; Poll and the state
// queries on the loop thread inside the pad updates.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/joysticks.h"
#include "platform/key_mouse_state.h"
#include "sound_input/input_device.h"

namespace qx {

#pragma pack(push, 1)
// The shared device state of one read.
struct TDIJoyState {
  int32_t Axes[8];      // x, y, z, x/y/z rotation, two sliders
  uint32_t Povs[4];     // point-of-view hats, hundredths of a degree; 0xFFFFFFFF centred
  uint8_t Buttons[32];  // pressed at 128 and above
};
#pragma pack(pop)
static_assert(sizeof(TDIJoyState) == 80);

inline constexpr int32_t kAxisFull = 32767;
inline constexpr int kKeyCodeTables = 2;

// An axis value after a dead zone of `deadZone` percent, stretched back to the full range.
int32_t ApplyDeadZone(int32_t v, int32_t dead_zone);

class TDDIDEX final : public TInputDevice {
 public:
  static constexpr int32_t kGameDeadZone = 50;

  // Over the window's published keyboard and mouse (not owned; must outlive this object).
  explicit TDDIDEX(const platform::KeyMouseState& keys);

  int32_t DeadZone = kGameDeadZone;  // percent
  bool BackGround = false;  // joysticks read while the window is in the background; else only
                            // while it is the active window (keyboard and mouse are always so)

  // Opens every attached joystick; the key-code tables are cleared.
  void Initialize();

  // TInputDevice
  int JoystickCount() const override;
  bool Poll(bool accumulate, int device) override;
  bool ButtonDown(int button) const override;
  int AxisSign(int axis) const override;
  // A code outside 1..255 binds nothing (the slot reads as not held).
  void SetKeyCode(int table, int slot, uint32_t code) override;
  void ClearKeyCodes() override;

  const TDIJoyState& State() const { return state_; }
  uint32_t KeyCode(int table, int slot) const;

 private:
  bool PollKeyboard(TDIJoyState& s) const;
  bool PollMouse(TDIJoyState& s) const;
  bool PollJoystick(int j, TDIJoyState& s);
  bool SlotHeld(int slot) const;

  const platform::KeyMouseState& keys_;
  platform::Joysticks joysticks_;
  TDIJoyState state_{};
  std::array<std::array<uint32_t, kKeySlotCount>, kKeyCodeTables> key_codes_{};
};

}  // namespace qx
