// The input component over the window's published keyboard: key-code tables
// onto buttons and directions, the joystick dead zone, and devices that are
// not there.
#include "sound_input/input_devices.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// These are the key codes the keyboard table is indexed by, so storing kKeyHeld at one of them in
// the shared state is what the input component reads as that key.
constexpr int kLeftArrow = 0xCB;
constexpr int kRightArrow = 0xCD;
constexpr int kKeyZ = 0x2C;

// At dead zone 50, 16000, 16383 and −16384 all read 0 while 20000 reads 7234, and the ends reach
// +32768 and −32768, so the rest of the range is stretched back to full scale. The cases pin the
// exact rounding on each side. Dead zone 0 passes 123 through unchanged, and zones of 100 or 150
// cut even the extremes to 0.
TEST(InputComponent, TheDeadZoneCutsTheMiddleAndStretchesTheRest) {
  const struct {
    int32_t v;
    int32_t dead_zone;
    int32_t expected;
  } cases[] = {
      {20000, 50, 7234}, {16000, 50, 0},     {-20000, 50, -7232},  {16383, 50, 0},
      {-16384, 50, 0},   {32767, 50, 32768}, {-32768, 50, -32768}, {123, 0, 123},
      {32767, 100, 0},   {-32768, 150, 0},   {2000, 5, 381},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplyDeadZone(c.v, c.dead_zone), c.expected) << c.v << " at " << c.dead_zone;
  }
}

TEST(InputComponent, KeysDriveTheirSlotsAndOppositeDirectionsCancel) {
  platform::KeyMouseState keys;
  TDDIDEX input(keys);
  input.Initialize();
  // SetKeyCode takes a table, a slot and a key code. KeyCode reads the same pair back, so the
  // out-of-range code below is checked as the stored 0, not as the raw value.
  input.SetKeyCode(0, kKeySlotLeft, kLeftArrow);
  input.SetKeyCode(0, kKeySlotRight, kRightArrow);
  input.SetKeyCode(1, 0, kKeyZ);  // the second table drives the same button
  input.SetKeyCode(0, 1, 0x1C8);  // beyond the key table: binds nothing
  input.SetKeyCode(0, 2, 0);      // "none"
  EXPECT_EQ(input.KeyCode(0, 1), 0u);

  keys.keys[kLeftArrow].store(platform::kKeyHeld);
  ASSERT_TRUE(input.Poll(false, kDeviceKeyboard));
  EXPECT_EQ(input.AxisSign(kAxisX), -1);
  // With both arrows held, the X axis reads 0 both as a sign and as the raw axis value, so neither
  // direction wins.
  keys.keys[kRightArrow].store(platform::kKeyHeld);
  ASSERT_TRUE(input.Poll(false, kDeviceKeyboard));
  EXPECT_EQ(input.AxisSign(kAxisX), 0);  // both held: no direction
  EXPECT_EQ(input.State().Axes[kAxisX], 0);

  keys.keys[kKeyZ].store(platform::kKeyHeld);
  // Slot 2 was bound to 0 and code 0 is now held, yet button 2 stays up: a binding of 0 means none
  // rather than a real key.
  keys.keys[0].store(platform::kKeyHeld);  // nothing may ever be bound to code 0
  ASSERT_TRUE(input.Poll(false, kDeviceKeyboard));
  EXPECT_TRUE(input.ButtonDown(0));
  EXPECT_FALSE(input.ButtonDown(1));
  EXPECT_FALSE(input.ButtonDown(2));
  EXPECT_FALSE(input.ButtonDown(32));  // not a device button

  // ReleaseAll clears every held key, so the next Poll must drop both the button and the
  // direction.
  keys.ReleaseAll();
  ASSERT_TRUE(input.Poll(false, kDeviceKeyboard));
  EXPECT_FALSE(input.ButtonDown(0));
  EXPECT_EQ(input.AxisSign(kAxisX), 0);
}

TEST(InputComponent, AMissingDeviceReadsFalseWithAClearedState) {
  platform::KeyMouseState keys;
  TDDIDEX input(keys);
  input.Initialize();
  input.SetKeyCode(0, 0, kKeyZ);
  keys.keys[kKeyZ].store(platform::kKeyHeld);
  ASSERT_TRUE(input.Poll(false, kDeviceKeyboard));
  ASSERT_TRUE(input.ButtonDown(0));
  // Four past the last joystick and −1 both lie outside the device list. Each failed Poll must
  // also clear the button and axis that the keyboard poll just set.
  const int missing = kDeviceFirstJoystick + input.JoystickCount() + 4;
  for (const int device : {missing, -1}) {
    EXPECT_FALSE(input.Poll(false, device)) << device;
    EXPECT_FALSE(input.ButtonDown(0)) << device;
    EXPECT_EQ(input.AxisSign(kAxisX), 0) << device;
  }
}

TEST(InputComponent, JoysticksAreReadInTheBackgroundOnlyWhenTheConfigurationSaysSo) {
  platform::VirtualJoystick stick;
  if (!stick.Attached()) {
    GTEST_SKIP() << "SDL cannot attach a virtual joystick here";
  }
  stick.SetButton(1, true);
  // Only a joystick poll with BackGround off and foreground 0 is refused; with BackGround on it is
  // read either way. The button set on the virtual stick shows through ButtonDown(1) exactly when
  // the poll succeeds.
  const struct {
    bool background;
    uint8_t foreground;
    bool read;
  } cases[] = {{false, 1, true}, {false, 0, false}, {true, 0, true}, {true, 1, true}};
  for (const auto& c : cases) {
    // Each case builds a fresh KeyMouseState and TDDIDEX, so no case inherits another's state.
    platform::KeyMouseState keys;
    keys.foreground.store(c.foreground);
    TDDIDEX input(keys);
    input.BackGround = c.background;
    input.Initialize();
    ASSERT_GE(input.JoystickCount(), 1);
    EXPECT_EQ(input.Poll(false, kDeviceFirstJoystick), c.read)
        << "background " << c.background << ", foreground " << int{c.foreground};
    EXPECT_EQ(input.ButtonDown(1), c.read);
  }
}

}  // namespace
}  // namespace qx
