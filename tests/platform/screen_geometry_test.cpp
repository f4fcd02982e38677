#include "platform/screen_geometry.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

TEST(ScreenGeometryTest, EmptyHeadlessAndTheScreenOtherwise) {
  // Without a QGuiApplication there are no screens, so the area comes back with zero width.
  const platform::ScreenRect headless = platform::WorkAreaAt(10, 10);
  EXPECT_EQ(headless.right - headless.left, 0);

  // The offscreen platform lets the test create an application without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "screen_geometry_test";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  // A point off every screen still gets a non-empty area.
  const platform::ScreenRect area = platform::WorkAreaAt(-100000, -100000);  // off every screen
  EXPECT_GT(area.right, area.left);
  EXPECT_GT(area.bottom, area.top);
}

}  // namespace
