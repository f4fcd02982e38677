// The sound page: its bars start from the configuration, and moving one changes the
// configuration and the sound service at once (effects with a test sound).
#include "app/shell/sound_page.h"

#include <QApplication>
#include <QDialog>
#include <QPoint>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

#include "data/glb_record.h"
#include "platform/game_window.h"
#include "platform/qt_presenter.h"
#include "support/frame_fakes.h"

namespace qx {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "sound_page_test";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = new QApplication(argc, argv);  // kept to the end of the process
  return *app;
}

TEST(SoundPage, MovingABarChangesTheConfigurationAndTheSoundAtOnce) {
  App();
  TGlobalVEK glb(TGlobalVEK::NoFile{});
  glb.Config.CfgData.BgmVolume = 25;
  glb.Config.CfgData.SeVolume = 50;
  glb.Config.CfgData.SePanWidth = 2;
  test::TRecordingSound sound;
  platform::SoundDialog page(
      SoundPageTexts(TLang::kEnglish, "qxa2.5"), SoundBarPositions(glb),
      [&](int bar, int position) { ApplySoundBar(glb, sound, bar, position); });
  auto* music = static_cast<QSlider*>(page.Bar(0));
  auto* effects = static_cast<QSlider*>(page.Bar(1));
  auto* surround = static_cast<QSlider*>(page.Bar(2));
  EXPECT_EQ(music->value(), 5);
  EXPECT_EQ(effects->value(), 10);
  EXPECT_EQ(surround->value(), 2);
  EXPECT_EQ(music->maximum(), 20);
  EXPECT_EQ(surround->maximum(), 4);

  music->setValue(8);
  EXPECT_EQ(glb.Config.CfgData.BgmVolume, 40);
  EXPECT_EQ(sound.Music, 40);
  effects->setValue(3);
  EXPECT_EQ(glb.Config.CfgData.SeVolume, 15);
  EXPECT_EQ(sound.Effects, 15);
  EXPECT_EQ(sound.Requested, std::vector<int32_t>{4});  // music volume 40: a multiple of 10
  music->setValue(7);
  effects->setValue(4);
  EXPECT_EQ(sound.Requested, (std::vector<int32_t>{4, 3}));
  surround->setValue(4);
  EXPECT_EQ(glb.Config.CfgData.SePanWidth, 4);
  EXPECT_EQ(sound.Effects, 20);  // the spread is not sent to the running sound
}

// The page opens over the main window (centred on it), wherever that window stands.
TEST(SoundPage, OpensCentredOverTheMainWindow) {
  App();
  constexpr int kAllowedOffset = 2;  // pixels of rounding
  platform::GameWindow window;
  window.SetClientSize(512, 240);
  window.Show();
  QWidget* main = window.GameWidget()->window();
  main->move(40, 30);
  QCoreApplication::processEvents();
  TGlobalVEK glb(TGlobalVEK::NoFile{});
  platform::SoundDialog page(SoundPageTexts(TLang::kEnglish, "qxa2.5"), SoundBarPositions(glb),
                             [](int, int) {});
  QPoint page_centre;
  QTimer::singleShot(0, [&page_centre] {
    QWidget* open = QApplication::activeModalWidget();
    ASSERT_NE(open, nullptr);
    page_centre = open->frameGeometry().center();
    static_cast<QDialog*>(open)->accept();
  });
  page.Exec(&window);
  const QPoint main_centre = main->frameGeometry().center();
  EXPECT_LE((page_centre - main_centre).manhattanLength(), kAllowedOffset)
      << page_centre.x() << "," << page_centre.y() << " vs " << main_centre.x() << ","
      << main_centre.y();
}

}  // namespace
}  // namespace qx
