// The Qt presenter: the frame shown is the back buffer read in place with
// its fourth byte ignored, the client area takes the display's size, and
// hide/show reports a lost display.
#include "platform/qt_presenter.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "qt_presenter_test";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(argc, argv);
  return app;
}

TEST(QtPresenter, PaintsTheBackBufferOpaqueAtTheClientSize) {
  App();
  QtPresenter widget;
  widget.SetClientSize(4, 2);
  const uint32_t pixels[] = {
      0x00112233, 0x00445566, 0xAB000000, 0x00FFFFFF, 0, 0,  // row 0 (pitch 6)
      0x00010203, 0,          0,          0,          0, 0};
  widget.Present(pixels, 4, 2, 6, {});
  EXPECT_EQ(widget.width(), 4);
  EXPECT_EQ(widget.height(), 2);
  ASSERT_EQ(widget.Frame().format(), QImage::Format_RGB32);
  EXPECT_EQ(widget.Frame().pixel(0, 0), 0xFF112233u);
  EXPECT_EQ(widget.Frame().pixel(2, 0), 0xFF000000u);
  EXPECT_EQ(widget.Frame().pixel(0, 1), 0xFF010203u);
  const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixel(1, 0), 0xFF445566u);
}

TEST(QtPresenter, PaintsTheNewestPixelsInPlaceUntilReleased) {
  App();
  QtPresenter widget;
  widget.SetClientSize(2, 1);
  uint32_t pixels[] = {0x00102030, 0x00405060};
  widget.Present(pixels, 2, 1, 2, {});
  // The frame is not copied: a paint shows what the buffer holds by then.
  pixels[1] = 0x00708090;
  EXPECT_EQ(widget.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(1, 0), 0xFF708090u);
  widget.ReleaseFrame();  // the buffer is going away: nothing reads it any more
  EXPECT_TRUE(widget.Frame().isNull());
  EXPECT_EQ(widget.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(1, 0), 0xFF000000u);
}

// Overlay lines (the developer watches) are written over the picture from its top-left corner,
// an empty line leaving its place free, and go again when no lines are set.
TEST(QtPresenter, WritesOverlayLinesOverThePicture) {
  App();
  QtPresenter widget;
  constexpr int kW = 160;
  constexpr int kH = 120;
  widget.SetClientSize(kW, kH);
  std::vector<uint32_t> black(kW * kH, 0);
  widget.Present(black.data(), kW, kH, kW, {});
  const auto lit_rows = [&] {
    const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<bool> lit(kH, false);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        lit[y] = lit[y] || (shown.pixel(x, y) & 0xFFFFFF) != 0;
      }
    }
    return lit;
  };
  const std::vector<bool> none = lit_rows();
  EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
  widget.SetOverlayLines({QString(), QStringLiteral("ball = 5")});
  const std::vector<bool> one = lit_rows();
  const auto first = std::find(one.begin(), one.end(), true) - one.begin();
  const int size = QFontInfo(widget.font()).pixelSize();
  EXPECT_GE(first, 2 * size);  // place 0 is free, place 1 starts at 2 x the font size + 2
  EXPECT_LT(first, 4 * size + 2);
  widget.SetOverlayLines({});
  const std::vector<bool> gone = lit_rows();
  EXPECT_EQ(std::count(gone.begin(), gone.end(), true), 0);
}

TEST(QtPresenter, HideThenShowReportsALostDisplayAndRepaintsRestore) {
  QApplication& app = App();
  QtPresenter widget;
  int lost = 0, repaints = 0;
  widget.SetDisplayHandlers([&] { ++lost; }, [&] { ++repaints; });
  widget.SetClientSize(8, 8);
  widget.show();
  app.processEvents();
  EXPECT_EQ(lost, 0);
  widget.repaint();
  EXPECT_GT(repaints, 0);
  widget.hide();
  widget.show();
  app.processEvents();
  EXPECT_EQ(lost, 1);
}

}  // namespace
}  // namespace platform
