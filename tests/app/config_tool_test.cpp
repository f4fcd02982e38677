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
  const TQXCfgRec out = FieldsToConfig(saved, base);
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
  const TQXCfgRec back = FieldsToConfig(ConfigToFields(cfg), cfg);
  EXPECT_EQ(std::memcmp(&back, &cfg, sizeof cfg), 0);
}

TEST(ConfigTool, TheFileIsReadWholeClampedOrNotAtAll) {
  test::TTempProgramFolder folder;
  TQXCfgRec cfg{};
  EXPECT_EQ(LoadConfigFile(&cfg), TCfgLoad::Missing);
  TQXCfgRec wild = DefaultConfig();
  wild.PadDevice[0] = 9;
  wild.Language = kLanguageEnglish + 5;
  wild.SeVolume = 500;
  std::string reason;
  ASSERT_TRUE(SaveConfigFile(wild, &reason)) << reason;
  ASSERT_EQ(LoadConfigFile(&cfg), TCfgLoad::Loaded);
  EXPECT_EQ(cfg.PadDevice[0], 0u);
  EXPECT_EQ(cfg.Language, kLanguageNotChosen);
  EXPECT_EQ(cfg.SeVolume, 100);
  for (const size_t size : {size_t{0}, size_t{119}, size_t{121}}) {
    std::ofstream(folder.Path / "data" / "qxcfg.vek", std::ios::binary) << std::string(size, 'x');
    EXPECT_EQ(LoadConfigFile(&cfg), TCfgLoad::Damaged) << size;
  }
}

}  // namespace
}  // namespace qx
