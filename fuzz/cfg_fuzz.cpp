// The configuration record's key configuration on arbitrary bytes: whatever the
// file holds, the pads end up with a device, key codes and buttons in range,
// and play frames without reading outside their tables.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/cfg_rec.h"
#include "sound_input/di_vek.h"
#include "sound_input/headless_input_device.h"
#include "sound_input/key_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::TQXCfgRec cfg{};
  std::memcpy(&cfg, data, size < sizeof(cfg) ? size : sizeof(cfg));
  qx::THeadlessInputDevice device;
  device.SetJoystickCount(size > sizeof(cfg) ? data[sizeof(cfg)] % 8 : 1);
  for (int k = 0; k < 2; ++k) {
    qx::TDIVEK pad(device, k, false);
    qx::ApplyPadConfig(pad, k, cfg);
    const int index = pad.DeviceIndex();
    if (index != qx::kDeviceKeyboard &&
        (index < qx::kDeviceFirstJoystick || index >= qx::kDeviceFirstJoystick + 4)) {
      __builtin_trap();
    }
    for (uint16_t b : pad.ButtonMap()) {
      if (b > 31 && b != qx::TGenDI::kButtonNone) {
        __builtin_trap();
      }
    }
    for (int slot = 0; slot < qx::kKeySlotCount; ++slot) {
      if (device.KeyCode(0, slot) > 255) {
        __builtin_trap();
      }
    }
    for (uint32_t f = 0; f < 8; ++f) {
      device.SetWord(index, static_cast<qx::TKeyWord>(f * 0x1111));
      pad.Update(f);
    }
  }
  return 0;
}
