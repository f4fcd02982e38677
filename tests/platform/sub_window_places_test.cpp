// Where a room or lobby window is moved to stay on the screen.
#include "platform/sub_window_places.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;
constexpr int32_t kFormWidth = 512;
constexpr int32_t kFormHeight = 240;

TEST(KeepOnScreen, AFormPastAnEdgeComesBackToIt) {
  struct TCase {
    const char* What;
    WindowRect Form;
    int32_t Left;
    int32_t Top;
  };
  const std::vector<TCase> cases = {
      {"inside: unchanged", {100, 200, kFormWidth, kFormHeight}, 100, 200},
      {"past the right edge", {1000, 200, kFormWidth, kFormHeight}, kScreenWidth - kFormWidth, 200},
      {"past the bottom", {100, 900, kFormWidth, kFormHeight}, 100, kScreenHeight - kFormHeight},
      {"left of the screen", {-30, 200, kFormWidth, kFormHeight}, 0, 200},
      {"above the screen", {100, -5, kFormWidth, kFormHeight}, 100, 0},
      {"wider than the screen", {300, 0, kScreenWidth + 10, kFormHeight}, 0, 0},
  };
  for (const TCase& c : cases) {
    const WindowRect kept = KeepOnScreen(c.Form, kScreenWidth, kScreenHeight);
    EXPECT_EQ(kept.left, c.Left) << c.What;
    EXPECT_EQ(kept.top, c.Top) << c.What;
    EXPECT_EQ(kept.width, c.Form.width) << c.What;
    EXPECT_EQ(kept.height, c.Form.height) << c.What;
  }
}

}  // namespace
}  // namespace platform
