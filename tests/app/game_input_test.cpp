// The game's keyboard, mouse and joysticks as a player meets them: key events
// sent to the real game widget, a software joystick read through SDL, the
// configuration record applied, and the key words the pads then hold.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/loop/game_devices.h"
#include "data/glb_record.h"
#include "platform/game_window.h"
#include "platform/joysticks.h"
#include "platform/qt_presenter.h"
#include "platform/support/offscreen_main.h"
#include "sound_input/input_hub.h"
#include "sound_input/sound_channels.h"
#include "support/temp_program_folder.h"

namespace qx {
namespace {

// The application lives in main, so it ends before the input devices QTest makes.
QApplication& App() {
  // This only works when main has made a QApplication, which RunWithOffscreenApplication does
  // before any test runs.
  return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Linux input numbers of the keys the tests press (the X server adds 8).
constexpr int kUp = 103;
constexpr int kDown = 108;
constexpr int kLeft = 105;
constexpr int kRight = 106;
constexpr int kZ = 44;
constexpr int kX = 45;
constexpr int kV = 47;

// Keys as the configuration tool stores them: arrows, then Z, X, C, V for buttons 1..4.
TQXCfgRec KeyboardConfig() {
  // The record starts zeroed; only the keys, the pad devices and joystick 0's buttons are set.
  TQXCfgRec cfg{};
  // Twelve entries, of which the last four are zero. The third entry, 0xCB, is what
  // KeyCodeFromLinuxKey gives for kLeft, so pressed keys are matched against these stored codes.
  const uint16_t codes[12] = {0xC8, 0xD0, 0xCB, 0xCD, 0x2C, 0x2D, 0x2E, 0x2F, 0, 0, 0, 0};
  std::copy(std::begin(codes), std::end(codes), cfg.KeyCodes);
  cfg.PadDevice[0] = 0;
  // Pad 1 is set to device 1, which the joystick test expects to resolve to a joystick index.
  cfg.PadDevice[1] = 1;
  cfg.Joy[0].Buttons[0] = 2;  // joystick button 2 drives button 1
  // Joystick button 0 drives button 2, as the joystick steps show.
  cfg.Joy[0].Buttons[1] = 0;
  cfg.Joy[0].Buttons[2] = 99;  // out of range: never pressed
  return cfg;
}

class GameInput : public ::testing::Test {
 protected:
  // The order matters. The record is placed before Create reads it, and the window is shown before
  // the devices attach to it. Activation is sent last, so the game starts from an active window
  // that the mouse test later deactivates.
  void Start(const TQXCfgRec& cfg) {
    App();
    glb_ = std::make_unique<TGlobalVEK>(TGlobalVEK::NoFile{});
    glb_->Config.CfgData = cfg;
    window_ = std::make_unique<platform::GameWindow>();
    window_->Show();
    devices_ = std::make_unique<TGameDevices>();
    TGameDevicesConfig config;
    config.Window = window_.get();
    std::string error;
    ASSERT_TRUE(devices_->Create(*glb_, config, &error)) << error;
    Send(window_->GameWidget()->window(), QEvent(QEvent::WindowActivate));
  }
  // The devices hold the window's pointer, so they are destroyed before the window.
  void TearDown() override {
    devices_.reset();
    window_.reset();
  }
  void Send(QObject* to, QEvent&& event) { QApplication::sendEvent(to, &event); }
  void Key(int linux_code, bool down, bool repeat = false) {
    // The key is Key_unknown; only the native scan code, the Linux number plus 8, carries which
    // key it is, so events without it are dropped.
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                    static_cast<quint32>(linux_code + 8), 0, 0, QString(), repeat);
    QApplication::sendEvent(window_->GameWidget(), &event);
  }
  // One frame of the hub; returns pad 0.
  const TDIVEK& Frame() {
    // The loop counter advances once per call, as a real frame would, before the keys are read;
    // the repeat timing depends on this count.
    glb_->LDt.Loop_c.fetch_add(1);
    devices_->SceneInput().UpdateKeys(true, scTitle, 0);
    // This is a reference into the hub, so a caller that keeps it sees the state of later frames
    // too.
    return devices_->Hub().LocalPad(0);
  }

  std::unique_ptr<TGlobalVEK> glb_;
  std::unique_ptr<platform::GameWindow> window_;
  std::unique_ptr<TGameDevices> devices_;
};

TEST_F(GameInput, KeyEventsBecomeKeyWords) {
  Start(KeyboardConfig());
  struct Step {
    const char* what;
    int key;  // Linux number; 0: no key this frame
    bool down;
    bool repeat;
    TKeyWord word;     // the pad's word afterwards
    TKeyWord pressed;  // newly pressed bits
  };
  // The steps run in order and state carries over. Z sets 0x0001, X adds 0x0002 (0x0003), and V
  // adds 0x0008 (0x000B). Opposite directions cancel both in the word and in the newly pressed
  // bits.
  const std::vector<Step> steps = {
      {"left", kLeft, true, false, kKeyLeft, kKeyLeft},
      {"left held", 0, false, false, kKeyLeft, 0},
      {"right with left: they cancel", kRight, true, false, 0, 0},
      {"left up: right alone", kLeft, false, false, kKeyRight, kKeyRight},
      {"auto-repeat press is ignored", kZ, true, true, kKeyRight, 0},
      {"real press of Z: button 1", kZ, true, false, kKeyRight | 0x0001, 0x0001},
      {"X: button 2", kX, true, false, kKeyRight | 0x0003, 0x0002},
      {"V: button 4", kV, true, false, kKeyRight | 0x000B, 0x0008},
      {"right up", kRight, false, false, 0x000B, 0},
      {"up and down cancel", kUp, true, false, 0x000B | kKeyUp, kKeyUp},
      {"", kDown, true, false, 0x000B, 0},
  };
  for (const Step& s : steps) {
    if (s.key != 0) {
      Key(s.key, s.down, s.repeat);
    }
    const TDIVEK& pad = Frame();
    EXPECT_EQ(pad.CurrentWord(), s.word) << s.what;
    // Only the low twelve bits of the pressed word are compared.
    EXPECT_EQ(pad.PressedWord() & 0x0FFF, s.pressed & 0x0FFF) << s.what;
  }
  EXPECT_TRUE(devices_->Hub().LocalPad(0).ComboPressed() ||
              devices_->Hub().LocalPad(0).ButtonDown(3));
}

TEST_F(GameInput, KeysWithoutAKnownScanCodeAreDropped) {
  Start(KeyboardConfig());
  QTest::keyPress(window_->GameWidget(), Qt::Key_Left);  // a synthetic event: no scan code
  EXPECT_EQ(Frame().CurrentWord(), 0);
  Key(500, true);  // beyond the table
  EXPECT_EQ(Frame().CurrentWord(), 0);
  // Code 0 maps to 0, so an unknown key yields no stored code.
  EXPECT_EQ(platform::KeyCodeFromLinuxKey(0), 0);
  EXPECT_EQ(platform::KeyCodeFromLinuxKey(kLeft), 0xCB);
  EXPECT_EQ(platform::KeyCodeFromLinuxKey(30), 0x1E);  // A
}

TEST_F(GameInput, LosingTheFocusReleasesEveryKey) {
  Start(KeyboardConfig());
  Key(kZ, true);
  Key(kLeft, true);
  EXPECT_EQ(Frame().CurrentWord(), kKeyLeft | 0x0001);
  // A focus-out clears every held key even though no key release arrives.
  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(window_->GameWidget(), &out);
  EXPECT_EQ(Frame().CurrentWord(), 0);
  Key(kZ, false);  // the late release changes nothing
  EXPECT_EQ(Frame().CurrentWord(), 0);
}

TEST_F(GameInput, DoubleTapAndHeldRepeat) {
  Start(KeyboardConfig());
  Key(kRight, true);
  Frame();
  Key(kRight, false);
  Frame();
  Key(kRight, true);
  Frame();
  // This is the fourth frame: press, release, press, then the frame on which the dash is read.
  EXPECT_EQ(Frame().CommandCode(), 4);  // right, neutral, right: a dash
  Key(kRight, false);
  Frame();
  Key(kUp, true);
  int repeats = 0;
  int first_repeat = -1;
  // Frame 1 is the press itself, which the f > 1 check keeps out of first_repeat. The trace runs
  // press on 1, first repeat on 60, then one every 6 frames (66, 72), four in all.
  for (int f = 1; f <= 72; ++f) {
    if (Frame().DirRepeat(TPadDir::kUp)) {
      ++repeats;
      if (f > 1 && first_repeat < 0) {
        first_repeat = f;
      }
    }
  }
  EXPECT_EQ(first_repeat, 60);
  EXPECT_EQ(repeats, 4);  // the press, frames 60, 66 and 72
}

TEST_F(GameInput, TheMouseIsReadInClientPixelsForTheOwnMemberOnly) {
  Start(KeyboardConfig());
  QWidget* widget = window_->GameWidget();
  // Widget-local coordinates; the global position is derived with mapToGlobal.
  const QPointF at(300, 100);
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  Frame();
  // Mouse(0) is the local member; Mouse(1) must see no click.
  const TSceneMouse mine = devices_->SceneInput().Mouse(0);
  EXPECT_EQ(mine.X, 300);
  EXPECT_EQ(mine.Y, 100);
  EXPECT_EQ(mine.LeftClick, 1);
  EXPECT_EQ(devices_->SceneInput().Mouse(1).LeftClick, 0);
  Frame();
  EXPECT_EQ(devices_->SceneInput().Mouse(0).LeftClick, 0);  // a click is one frame
  // After deactivation the next frame marks the hub's mouse invalid.
  Send(widget->window(), QEvent(QEvent::WindowDeactivate));
  Frame();
  EXPECT_EQ(devices_->Hub().Mouse().Valid, 0);
}

TEST_F(GameInput, AJoystickDrivesItsPadWithTheConfiguredButtons) {
  App();
  platform::VirtualJoystick stick;
  if (!stick.Attached()) {
    GTEST_SKIP() << "SDL cannot attach a virtual joystick here";
  }
  Start(KeyboardConfig());
  // Pad 1 must be bound to a joystick before the steps mean anything.
  ASSERT_GE(devices_->Hub().LocalPad(1).DeviceIndex(), kDeviceFirstJoystick);
  const TDIVEK& pad1 = devices_->Hub().LocalPad(1);
  struct Step {
    const char* what;
    int16_t x;
    int16_t y;
    int button;  // held device button, -1 none
    TKeyWord word;
  };
  // 16000 gives no direction but 20000 does, so the dead zone ends between them. A negative y
  // reads as up.
  const std::vector<Step> steps = {
      {"centred", 0, 0, -1, 0},
      {"inside the dead zone", 16000, -16000, -1, 0},
      {"right and up", 20000, -20000, -1, kKeyRight | kKeyUp},
      {"button 2 drives button 1", 0, 0, 2, 0x0001},
      {"button 0 drives button 2", 0, 0, 0, 0x0002},
      {"button 1 drives nothing (entry out of range)", 0, 0, 1, 0},
      {"left and down", -30000, 30000, -1, kKeyLeft | kKeyDown},
  };
  for (const Step& s : steps) {
    stick.SetAxis(0, s.x);
    stick.SetAxis(1, s.y);
    for (int b = 0; b < 4; ++b) {
      // At most one device button is held per step; -1 releases all four.
      stick.SetButton(b, b == s.button);
    }
    Frame();
    EXPECT_EQ(pad1.CurrentWord(), s.word) << s.what;
  }
}

TEST_F(GameInput, AutomaticDevicesGiveTheFirstPadTheJoystick) {
  App();
  platform::VirtualJoystick stick;
  if (!stick.Attached()) {
    GTEST_SKIP() << "SDL cannot attach a virtual joystick here";
  }
  TQXCfgRec cfg = KeyboardConfig();
  cfg.JoyAutoAssign = 1;
  cfg.PadDevice[0] = 0xFFFFFFFF;  // ignored with automatic devices
  Start(cfg);
  EXPECT_EQ(devices_->Hub().LocalPad(0).DeviceIndex(), kDeviceFirstJoystick);
  EXPECT_EQ(devices_->Hub().LocalPad(1).DeviceIndex(), kDeviceKeyboard);
  stick.SetButton(2, true);
  // With automatic devices, joystick button 2 now drives button 1 of pad 0.
  EXPECT_EQ(Frame().CurrentWord(), 0x0001);
}

TEST_F(GameInput, MinimisingMutesTheMusicAndBringingTheWindowBackRestoresIt) {
  test::TTempProgramFolder folder;
  std::filesystem::create_directories(folder.Path / "data/wav/bgm");
  {
    // A one-frame 16-bit stereo WAVE file.
    std::ofstream out(folder.Path / "data/wav/bgm/bgm000.wav", std::ios::binary);
    const uint8_t header[44] = {'R', 'I', 'F',  'F',  40,  0,   0,    0,    'W', 'A', 'V',
                                'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                2,   0,   0x44, 0xAC, 0,   0,   0x10, 0xB1, 2,   0,   4,
                                0,   16,  0,    'd',  'a', 't', 'a',  4,    0,   0,   0};
    out.write(reinterpret_cast<const char*>(header), sizeof(header));
    out.write("\x10\x00\x10\x00", 4);
  }
  TQXCfgRec cfg = KeyboardConfig();
  cfg.BgmVolume = 40;
  cfg.SeVolume = 60;
  Start(cfg);
  // This is the music channel whose volume the configuration's BgmVolume sets.
  const TDDSDChannel& bgm = *devices_->SoundComponent().GetChannel(704);
  EXPECT_EQ(bgm.Volume(), 40);
  QWidget* top = window_->GameWidget()->window();
  top->setWindowState(Qt::WindowMinimized);
  // Minimising negates the level (40 becomes -40), so the value is kept and can be restored
  // exactly.
  EXPECT_EQ(bgm.Volume(), -40);
  top->setWindowState(Qt::WindowNoState);
  EXPECT_EQ(bgm.Volume(), 40);
}

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  // Runs every test inside an offscreen QApplication, which App() relies on.
  return qxtest::RunWithOffscreenApplication<QApplication>(argc, argv);
}
