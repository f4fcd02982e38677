/*
 * Reads one local pad's key configuration from the record. It sets the device first, because the
 * binding branch reads back the pad's actual device index afterwards. It then binds either the
 * twelve keyboard codes or three joystick buttons, turning each out-of-range value into "nothing".
 */
#include "sound_input/key_config.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace qx {

namespace {

constexpr int kJoystickButtonsInRecord = 3;  // buttons 1..3; 4..8 are keyboard-only
constexpr int kConfiguredJoysticks = 4;
constexpr uint16_t kLastDeviceButton = kDeviceButtonCount - 1;
constexpr uint16_t kFirstKeyCode = 1;
constexpr uint16_t kLastKeyCode = 255;
constexpr uint32_t kLastDeviceWord = 4;

}  // namespace

void ApplyPadConfig(TDIVEK& pad, int k, const TQXCfgRec& cfg) {
  if (cfg.JoyAutoAssign != 0) {
    pad.SetDeviceAuto(k);
  } else if (cfg.PadDevice[k] <= kLastDeviceWord) {
    pad.SetDevice(static_cast<int>(cfg.PadDevice[k]));
  }
  // Read back from the pad rather than from the record: with automatic assignment, or a rejected
  // device word, the pad may read another device.
  const int index = pad.DeviceIndex();
  if (index == kDeviceKeyboard) {
    std::array<uint16_t, 12> codes{};
    for (size_t i = 0; i < codes.size(); ++i) {
      const uint16_t code = cfg.KeyCodes[i];
      codes[i] = code >= kFirstKeyCode && code <= kLastKeyCode ? code : 0;
    }
    pad.SetKeyCodes(codes);
    return;
  }
  // Any other device index (past the four configured joysticks) has no entry in the record, so the
  // pad keeps whatever bindings it had.
  if (index < kDeviceFirstJoystick || index >= kDeviceFirstJoystick + kConfiguredJoysticks) {
    return;
  }
  // The entry of the joystick the pad actually reads, never one named by the file.
  const TCfgJoyButtons& entry = cfg.Joy[index - kDeviceFirstJoystick];
  std::array<uint16_t, kPadButtonCount> buttons;
  // Buttons 4..8 stay unbound on joysticks.
  buttons.fill(TGenDI::kButtonNone);
  for (int b = 0; b < kJoystickButtonsInRecord; ++b) {
    const uint16_t button = entry.Buttons[b];
    buttons[static_cast<size_t>(b)] = button <= kLastDeviceButton ? button : TGenDI::kButtonNone;
  }
  pad.SetPadButtons(buttons);
}

}  // namespace qx
