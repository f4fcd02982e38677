// The configuration tool's dialog and record: a key is caught by its scan code in
// the record's numbering, the fields go back into the record without touching what
// the dialog does not show, and the file is read whole or not at all.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/shell/game_config.h"
#include "platform/config_dialog.h"
#include "support/temp_program_folder.h"

namespace qx {
namespace {

constexpr quint32 kX11Offset = 8;
constexpr quint32 kLinuxKeyZ = 44;
constexpr quint32 kLinuxKeyUp = 103;

QApplication& App() {
  static int argc = 1;
  static char name[] = "config_tool_test";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Kept to the end of the process: the input devices that mouse events create must not be
  // torn down after Qt's own statics.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

void Click(QWidget* target) {
  const QPointF at(2, 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

void PressNative(QWidget* target, Qt::Key key, quint32 linux_code) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, linux_code + kX11Offset, 0, 0);
  QApplication::sendEvent(target, &press);
}

TEST(ConfigTool, APressedKeyIsStoredAsTheRecordsCodeAndSaved) {
  App();
  TQXCfgRec base = DefaultConfig();
  base.BgmVolume = 77;
  base.Unused118[0] = 0x5A;
  platform::ConfigFields saved;
  int saves = 0;
  platform::ConfigDialog dialog(ConfigToFields(base), [&](const platform::ConfigFields& f) {
    saved = f;
    ++saves;
    return std::string();
  });
  const platform::ConfigFields shown = dialog.Fields();
  QWidget* up = dialog.KeyButton(0);
  Click(up);
  EXPECT_EQ(static_cast<QPushButton*>(up)->text(), "press a key");
  PressNative(up, Qt::Key_Z, kLinuxKeyZ);
  EXPECT_EQ(static_cast<QPushButton*>(up)->text(), "Z");
  QWidget* fire = dialog.KeyButton(4);
  Click(fire);
  PressNative(fire, Qt::Key_Up, kLinuxKeyUp);
  EXPECT_EQ(dialog.Fields().keys[0], 0x2C);
  EXPECT_EQ(dialog.Fields().keys[4], 0xC8);
  static_cast<QPushButton*>(dialog.SaveButton())->click();
  ASSERT_EQ(saves, 1);
  const TQXCfgRec out = FieldsToConfig(saved, shown, base);
  EXPECT_EQ(out.KeyCodes[0], 0x2C);
  EXPECT_EQ(out.KeyCodes[4], 0xC8);
  EXPECT_EQ(out.BgmVolume, 77);       // not shown: kept
  EXPECT_EQ(out.Unused118[0], 0x5A);  // not read by the game: kept
  EXPECT_EQ(out.KeyCodes[1], base.KeyCodes[1]);
}

TEST(ConfigTool, FieldsRoundTripThroughTheRecord) {
  TQXCfgRec cfg = DefaultConfig();
  cfg.PadDevice[1] = 3;
  cfg.Joy[2].Buttons[1] = 31;
  cfg.JoyAutoAssign = 1;
  cfg.InputInBackground = 1;
  cfg.WindowSize = 0;
  cfg.Language = kLanguageEnglish;
  const TQXCfgRec back =
      FieldsToConfig(ConfigToFields(cfg), ConfigToFields(DefaultConfig()), DefaultConfig());
  EXPECT_EQ(std::memcmp(&back, &cfg, sizeof cfg), 0);
}

constexpr uint16_t kNoButton = 255;            // a joystick button the game reads as none
constexpr uint16_t kButtonPastTheDialog = 40;  // beyond the buttons the dialog offers
constexpr uint32_t kDeviceOutOfRange = 7;      // the game reads it as the keyboard

// Opening the tool and saving without an edit writes the file back byte for byte, values
// the dialog cannot show as they stand among them; an edit changes only what it touched.
TEST(ConfigTool, SavingKeepsEveryValueThePlayerDidNotChange) {
  App();
  TQXCfgRec stored = DefaultConfig();
  stored.Joy[0].Buttons[0] = kNoButton;
  stored.Joy[1].Buttons[2] = kButtonPastTheDialog;
  stored.Language = kLanguageNotChosen;
  stored.PadDevice[1] = kDeviceOutOfRange;
  stored.Unused8[3] = 0x33;
  struct TCase {
    const char* Name;
    bool PressZOnUp;
  };
  for (const TCase c : {TCase{"no edit", false}, TCase{"the up key changed", true}}) {
    SCOPED_TRACE(c.Name);
    platform::ConfigFields saved;
    platform::ConfigDialog dialog(ConfigToFields(stored), [&](const platform::ConfigFields& f) {
      saved = f;
      return std::string();
    });
    const platform::ConfigFields shown = dialog.Fields();
    if (c.PressZOnUp) {
      Click(dialog.KeyButton(0));
      PressNative(dialog.KeyButton(0), Qt::Key_Z, kLinuxKeyZ);
    }
    static_cast<QPushButton*>(dialog.SaveButton())->click();
    TQXCfgRec expected = stored;
    if (c.PressZOnUp) {
      expected.KeyCodes[0] = 0x2C;
    }
    const TQXCfgRec out = FieldsToConfig(saved, shown, stored);
    EXPECT_EQ(std::memcmp(&out, &expected, sizeof out), 0);
  }
}

TEST(ConfigTool, TheFileIsReadWholeClampedOrNotAtAll) {
  test::TTempProgramFolder folder;
  EXPECT_EQ(LoadConfigFile().error, TCfgLoadError::kMissing);
  TQXCfgRec wild = DefaultConfig();
  wild.PadDevice[0] = 9;
  wild.Language = kLanguageEnglish + 5;
  wild.SeVolume = 500;
  const platform::FileResult saved = SaveConfigFile(wild);
  ASSERT_TRUE(saved.ok()) << saved.reason;
  const TCfgLoad load = LoadConfigFile();
  ASSERT_TRUE(load.ok()) << load.reason;
  const TQXCfgRec& cfg = load.Cfg;
  EXPECT_EQ(cfg.PadDevice[0], 0u);
  EXPECT_EQ(cfg.Language, kLanguageNotChosen);
  EXPECT_EQ(cfg.SeVolume, 100);
  for (const size_t size : {size_t{0}, size_t{119}}) {
    std::ofstream(folder.Path / "data" / "qxcfg.vek", std::ios::binary) << std::string(size, 'x');
    const TCfgLoad damaged = LoadConfigFile();
    EXPECT_EQ(damaged.error, TCfgLoadError::kDamaged) << size;
    const TQXCfgRec zero{};
    EXPECT_EQ(std::memcmp(&damaged.Cfg, &zero, sizeof zero), 0) << size;
  }
}

// A longer file is read for its first 120 bytes; the rest is not the game's.
TEST(ConfigTool, ALongerFileIsReadForItsFirstRecord) {
  test::TTempProgramFolder folder;
  TQXCfgRec written = DefaultConfig();
  written.Language = 2;
  written.BgmVolume = 40;
  constexpr size_t kTailBytes = 80;
  {
    std::ofstream out(folder.Path / "data" / "qxcfg.vek", std::ios::binary);
    out.write(reinterpret_cast<const char*>(&written), sizeof written);
    out << std::string(kTailBytes, '\xff');
  }
  const TCfgLoad load = LoadConfigFile();
  ASSERT_TRUE(load.ok()) << load.reason;
  EXPECT_EQ(std::memcmp(&load.Cfg, &written, sizeof load.Cfg), 0);
}

}  // namespace
}  // namespace qx
