// A pad that reads its own device: device choice, the button map and the
// direction signs, and the key codes it hands to the shared component.
#include <gtest/gtest.h>

#include <array>

#include "sound_input/di_vek.h"
#include "sound_input/headless_input_device.h"

namespace qx {
namespace {

TEST(PadDevice, ChoosesJoystickKeyboardOrNone) {
  THeadlessInputDevice device;
  device.SetJoystickCount(1);
  EXPECT_EQ(TDIVEK(device, 0, false).DeviceIndex(), kDeviceFirstJoystick);
  EXPECT_EQ(TDIVEK(device, 1, false).DeviceIndex(), kDeviceKeyboard);
  const TDIVEK remote(device, 0, true);
  EXPECT_EQ(remote.DeviceIndex(), TGenDI::kDeviceNone);
  EXPECT_TRUE(remote.LockStep());
  EXPECT_TRUE(remote.Remote());

  TDIVEK pad(device, 1, false);
  EXPECT_EQ(pad.SetDeviceAuto(0), kDeviceFirstJoystick);
  EXPECT_EQ(pad.SetDeviceAuto(1), kDeviceKeyboard);  // only one joystick attached
  EXPECT_EQ(pad.SetDeviceAuto(-1), kDeviceKeyboard);
  pad.SetDevice(4);
  EXPECT_EQ(pad.DeviceIndex(), 5);
  pad.SetDevice(5);  // out of range: unchanged
  EXPECT_EQ(pad.DeviceIndex(), 5);
  pad.SetDevice(0);
  EXPECT_EQ(pad.DeviceIndex(), kDeviceKeyboard);
  EXPECT_FALSE(pad.SetDeviceIndex(kDeviceMouse));
  EXPECT_EQ(pad.DeviceIndex(), kDeviceKeyboard);
}

TEST(PadDevice, ReadsButtonsThroughTheMapAndDirectionsFromAxes) {
  THeadlessInputDevice device;
  device.SetJoystickCount(2);
  TDIVEK pad(device, 1, false);  // joystick 2, device 3
  ASSERT_EQ(pad.DeviceIndex(), 3);
  // Button 1 on device button 7, button 2 on 0, button 3 none, button 4 a number past 31.
  pad.SetPadButtons({7, 0, TGenDI::kButtonNone, 40, 255, 255, 255, 255});
  device.SetButtons(3, (1u << 7) | (1u << 0) | (1u << 2) | (1u << 3));
  device.SetAxes(3, 1, -1);
  device.SetWord(kDeviceKeyboard, 0x00FF | kKeyLeft);  // another device: not read
  pad.Update(1);
  EXPECT_EQ(pad.CurrentWord(), 0x0003 | kKeyUp | kKeyRight);
  EXPECT_FALSE(pad.FedFromLockStep());

  // A device that is not attached reads as nothing held.
  pad.SetDevice(4);  // joystick 4 of 2
  pad.Update(2);
  EXPECT_EQ(pad.CurrentWord(), 0);
  EXPECT_EQ(pad.PressedWord(), 0);
}

TEST(PadDevice, OppositeKeysCancelOnTheKeyboard) {
  THeadlessInputDevice device;
  TDIVEK pad(device, 0, false);
  device.SetWord(kDeviceKeyboard, kKeyLeft | kKeyRight | kKeyDown | 0x0001);
  pad.Update(1);
  EXPECT_FALSE(pad.HorzDown());
  EXPECT_TRUE(pad.DirDown(TPadDir::kDown));
  EXPECT_TRUE(pad.ButtonDown(0));
}

TEST(PadDevice, KeyCodesGoToTheSharedTable) {
  THeadlessInputDevice device;
  TDIVEK pad0(device, 0, false);
  const std::array<uint16_t, 12> codes = {200, 208, 203, 205, 44, 45, 46, 47, 48, 49, 50, 51};
  pad0.SetKeyCodes(codes);
  EXPECT_EQ(device.KeyCode(0, kKeySlotUp), 200u);
  EXPECT_EQ(device.KeyCode(0, kKeySlotDown), 208u);
  EXPECT_EQ(device.KeyCode(0, kKeySlotLeft), 203u);
  EXPECT_EQ(device.KeyCode(0, kKeySlotRight), 205u);
  for (int b = 0; b < 8; ++b) {
    EXPECT_EQ(device.KeyCode(0, b), 44u + b);
  }
  EXPECT_EQ(device.KeyCode(1, 0), 0u);
}

TEST(PadDevice, ResetRestoresIdentityMapAndRepeat) {
  THeadlessInputDevice device;
  TDIVEK pad(device, 0, false);
  pad.SetPadButtons({255, 255, 255, 255, 255, 255, 255, 255});
  pad.SetRepeat(10, 2);
  pad.Reset(3);
  EXPECT_EQ(pad.ButtonMap(), (std::array<uint16_t, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(pad.RepeatDelay(), 60);
  EXPECT_EQ(pad.RepeatInterval(), 6);
  EXPECT_EQ(pad.LookBack(), 3);
}

}  // namespace
}  // namespace qx
