// The input hub over an input component that tests set: the key configuration
// with its range checks, the mouse repeat, and the pads in a room.
#include "sound_input/input_hub.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/cfg_rec.h"
#include "data/glb_record.h"
#include "sound_input/headless_input_device.h"

namespace qx {
namespace {

class TRoom final : public TNetView {
 public:
  bool IsActive() const override { return active; }
  int32_t OwnSlot() const override { return slot; }
  bool active = true;
  int32_t slot = 0;
};

class InputHub : public ::testing::Test {
 protected:
  InputHub() : glb_(TGlobalVEK::NoFile{}), hub_(device_, mouse_, glb_) {}
  void Frame(bool resync = false) {
    glb_.LDt.Loop_c.fetch_add(1);
    hub_.UpdateKeys(resync);
  }

  THeadlessInputDevice device_;
  platform::KeyMouseState mouse_;
  TGlobalVEK glb_;
  TADIVEK hub_;
};

TEST_F(InputHub, TheConfigurationIsRangeCheckedBeforeItIsUsed) {
  device_.SetJoystickCount(4);
  TQXCfgRec cfg{};
  cfg.PadDevice[0] = 1;
  cfg.PadDevice[1] = 2;
  ApplyKeyConfig(hub_, cfg, 0);
  cfg.PadDevice[0] = 7;           // no such device: pad 0 keeps joystick 1
  cfg.PadDevice[1] = 0x7FFFFFFF;  // far out of range: unchanged too
  cfg.KeyCodes[0] = 0x1C8;        // beyond the key table: binds nothing
  cfg.KeyCodes[4] = 0x2C;
  cfg.Joy[0].Buttons[0] = 5;
  cfg.Joy[0].Buttons[1] = 40;  // beyond button 31: presses nothing
  cfg.Joy[1].Buttons[0] = 9;
  ApplyKeyConfig(hub_, cfg, -5);  // a negative look-back is taken as none
  EXPECT_EQ(hub_.LocalPad(0).DeviceIndex(), kDeviceFirstJoystick);
  EXPECT_EQ(hub_.LocalPad(1).DeviceIndex(), kDeviceFirstJoystick + 1);
  EXPECT_EQ(hub_.LocalPad(0).LookBack(), 0);
  const std::array<uint16_t, 8> joy0 = {5, 255, 0, 255, 255, 255, 255, 255};
  EXPECT_EQ(hub_.LocalPad(0).ButtonMap(), joy0);
  EXPECT_EQ(hub_.LocalPad(1).ButtonMap()[0], 9);  // the entry of joystick 2, which it reads

  cfg.PadDevice[0] = 0;
  ApplyKeyConfig(hub_, cfg, 1000);
  EXPECT_EQ(hub_.LocalPad(0).DeviceIndex(), kDeviceKeyboard);
  EXPECT_EQ(hub_.LocalPad(0).LookBack(), TADIVEK::kMaxLookBack);
  EXPECT_EQ(device_.KeyCode(0, kKeySlotUp), 0u);
  EXPECT_EQ(device_.KeyCode(0, 0), 0x2Cu);
}

TEST_F(InputHub, OfflineOnlyPadsZeroAndOneAreRead) {
  device_.SetWord(kDeviceKeyboard, kKeyRight | 0x0001);
  Frame();
  EXPECT_EQ(hub_.LocalPad(0).CurrentWord(), kKeyRight | 0x0001);
  EXPECT_EQ(hub_.LocalPad(1).CurrentWord(), kKeyRight | 0x0001);  // both on the keyboard
  EXPECT_EQ(hub_.LocalPad(2).CurrentWord(), 0);
  EXPECT_EQ(hub_.SparePad()->CurrentWord(), 0);
  EXPECT_TRUE(hub_.AnyPadPressed(0));
}

TEST_F(InputHub, AHeldMouseButtonClicksOnceAndRepeatsAtFrame66) {
  mouse_.foreground.store(1);
  mouse_.mouse_inside.store(1);
  mouse_.mouse_x.store(512);  // the right edge itself is inside
  mouse_.mouse_y.store(240);
  device_.SetButtons(kDeviceMouse, 1);  // left
  int clicks = 0;
  std::vector<int> repeats;
  for (int f = 1; f <= 70; ++f) {
    Frame();
    clicks += hub_.Mouse().LeftClick;
    if (hub_.Mouse().LeftRepeat != 0) {
      repeats.push_back(f);
    }
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(repeats, std::vector<int>{66});
  EXPECT_EQ(hub_.Mouse().Valid, 1);
  mouse_.mouse_x.store(513);
  Frame();
  EXPECT_EQ(hub_.Mouse().Valid, 0);
}

// Only the own member sees this machine's mouse; any other reads no buttons and every
// position as 0, wherever the cursor is.
TEST_F(InputHub, AnotherMembersMouseReadsNothingAndZeroPositions) {
  constexpr int32_t kOwnPlayer = 0;
  constexpr int32_t kOtherPlayer = 1;
  mouse_.foreground.store(1);
  mouse_.mouse_inside.store(1);
  mouse_.mouse_x.store(100);
  mouse_.mouse_y.store(50);
  device_.SetButtons(kDeviceMouse, 1);
  Frame();
  Frame();
  EXPECT_EQ(hub_.MouseFor(kOwnPlayer).X, 100);
  const TMouseState other = hub_.MouseFor(kOtherPlayer);
  EXPECT_EQ(other.Valid, 0);
  EXPECT_EQ(other.LeftDown, 0);
  EXPECT_EQ(other.LeftClick, 0);
  EXPECT_EQ(other.X, 0);
  EXPECT_EQ(other.Y, 0);
  EXPECT_EQ(other.PrevX, 0);
  EXPECT_EQ(other.PrevY, 0);
}

TEST_F(InputHub, InARoomEveryMemberPlaysThroughItsLockStepPad) {
  TRoom room;
  room.slot = 1;  // a guest
  glb_.Links.NetState = &room;
  ApplyKeyConfig(hub_, TQXCfgRec{}, 30);
  EXPECT_EQ(hub_.LocalPad(0).LookBack(), 0);  // no look-back in a room
  EXPECT_FALSE(hub_.LockStepPad(1).Remote());
  EXPECT_TRUE(hub_.LockStepPad(2).Remote());
  glb_.Keys.LockStepOn.store(1);
  glb_.LDt.Loop_c.store(99);
  // Member 2's record: its newest input (frame 100) is "right + button 1".
  TRcvDtRec rec{};
  rec.Frame = 100;
  rec.Inputs[0] = PackKey(kKeyRight | 0x0001);
  glb_.Keys.UseRcvDtAll[2] = rec;
  glb_.Keys.UseInputs.Put(2, glb_.Keys.UseRcvDtAll[2]);  // the inputs the frame took in
  rec.Frame = 90;
  rec.Inputs[0] = 0;
  glb_.Keys.UseRcvDtAll[0] = rec;
  device_.SetWord(kDeviceKeyboard, kKeyUp);
  Frame();  // frame 100, input delay 0
  EXPECT_EQ(hub_.LocalPad(2).CurrentWord(), kKeyRight | 0x0001);
  EXPECT_EQ(hub_.LocalPad(1).CurrentWord(), kKeyUp);  // the own member, from this keyboard
  EXPECT_EQ(glb_.LDt.PeerLag.load(), 10);             // ahead of the host's record
  EXPECT_EQ(glb_.Keys.UseRcvDtAll[1].Frame, 100u);
  const int16_t lag = hub_.LockStepPad(1).OwnRecord().Lag[0];
  EXPECT_EQ(lag, 10);                // a guest fills its lag words
  EXPECT_EQ(hub_.MouseFor(0).X, 0);  // another member's mouse is never ours
  Frame(true);
  const std::vector<std::string> log = glb_.ConnectLog();
  ASSERT_GE(log.size(), 16u);
  EXPECT_EQ(log[log.size() - 16], "Glb.LDt.Loop_c:101");
  EXPECT_EQ(log.back().rfind("KeyBuf:1  ", 0), 0u);
}

// A member's input of a frame that has not come reads neutral: a remote pad never plays a
// guess such as the member's last word, which another peer would not play.
TEST_F(InputHub, ARemotePadWithoutTheFramesInputReadsNeutralNeverTheLastWord) {
  TRoom room;
  room.slot = 0;  // the host
  glb_.Links.NetState = &room;
  ApplyKeyConfig(hub_, TQXCfgRec{}, 0);
  constexpr int kDelay = 8;
  constexpr int kMember = 3;
  hub_.LockStepPad(kMember).SetInputDelay(kDelay);
  glb_.Keys.LockStepOn.store(1);
  glb_.LDt.Loop_c.store(100 - 1);
  // The member's record of frame 92 holds right on 92: played on frame 100.
  TRcvDtRec rec{};
  rec.Frame = 100 - kDelay;
  rec.Inputs[0] = PackKey(kKeyRight);
  glb_.Keys.UseRcvDtAll[kMember] = rec;
  glb_.Keys.UseInputs.Put(kMember, rec);
  Frame();  // frame 100
  EXPECT_EQ(hub_.LocalPad(kMember).CurrentWord(), kKeyRight);
  Frame();  // frame 101: the input entered on 93 has not come
  EXPECT_EQ(hub_.LocalPad(kMember).CurrentWord(), 0);
}

}  // namespace
}  // namespace qx
