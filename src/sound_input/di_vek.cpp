#include "sound_input/di_vek.h"

namespace qx {

TDIVEK::TDIVEK(TInputDevice& input, int pad, bool remote, int double_tap_window)
    : TGenDI(input, pad, remote, double_tap_window) {}

bool TDIVEK::ComboPressed() const {
  if (ButtonDown(0) && ButtonPressed(1)) {
    return true;
  }
  if (ButtonDown(1) && ButtonPressed(0)) {
    return true;
  }
  // Asking whether the pad is the keyboard only makes sense for a device read on this machine:
  // a replayed member's device index is whatever this peer configured, and peers would differ.
  const bool button4_counts = FedFromLockStep() || DeviceIndex() == kDeviceKeyboard;
  return button4_counts && ButtonPressed(3);
}

}  // namespace qx
