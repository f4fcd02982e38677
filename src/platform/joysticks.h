// The joysticks: SDL2's joystick subsystem, each attached device opened once
// at start-up and read on the loop thread. A reading is the device's raw
// axes, point-of-view hats and buttons; the input component applies its own
// dead zone.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

inline constexpr int kJoyAxes = 8;      // x, y, z, three rotations, two sliders
inline constexpr int kJoyPovs = 4;      // point-of-view hats
inline constexpr int kJoyButtons = 32;  // buttons 0..31
inline constexpr uint32_t kPovCentred = 0xFFFFFFFFu;

struct JoystickReading {
  std::array<int32_t, kJoyAxes> axes{};  // -32,768..32,767
  std::array<uint32_t, kJoyPovs> povs{kPovCentred, kPovCentred, kPovCentred,
                                      kPovCentred};  // hundredths of a degree, clockwise from up
  std::array<uint8_t, kJoyButtons> buttons{};        // 128 held, 0 up
};

class Joysticks {
 public:
  static constexpr int kMaxJoysticks = 16;

  Joysticks() = default;
  ~Joysticks();
  Joysticks(const Joysticks&) = delete;
  Joysticks& operator=(const Joysticks&) = delete;

  // Opens every attached joystick, each device once (by its SDL instance), at most 16. With
  // `background`, joysticks are read while the window is in the background too. Returns the
  // number opened.
  int Open(bool background);
  void Close();
  int Count() const { return static_cast<int>(devices_.size()); }

  // Fetches the newest state from the devices (once per frame, before the reads).
  void Update();
  // Joystick j's state; false when j is not open or the device is gone.
  bool Read(int j, JoystickReading& out) const;

 private:
  std::vector<void*> devices_;  // SDL_Joystick handles, in order of discovery
  bool subsystem_ = false;
};

// A joystick that exists only in software, for running the real joystick path without a
// device: attached before Joysticks::Open, driven by setting its controls.
class VirtualJoystick {
 public:
  VirtualJoystick();
  ~VirtualJoystick();
  VirtualJoystick(const VirtualJoystick&) = delete;
  VirtualJoystick& operator=(const VirtualJoystick&) = delete;

  bool Attached() const { return index_ >= 0; }
  void SetAxis(int axis, int16_t value);
  void SetButton(int button, bool down);

 private:
  int index_ = -1;
  bool subsystem_ = false;
  void* handle_ = nullptr;  // the open virtual device, so its controls can be set
};

}  // namespace platform
