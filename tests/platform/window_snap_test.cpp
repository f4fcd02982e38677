// Game windows snap when a move or resize from outside the game ends: two
// watched windows on an X server of the test's own, moved and sized by
// xdotool as a window manager moves them (skipped where Xvfb is missing).
#include "platform/window_snap.h"

#include <QApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/support/event_wait.h"
#include "platform/support/xvfb_server.h"

namespace platform {
namespace {

// The other window, which stays put: its right edge at 400, its bottom at 300.
const QRect kOther(100, 100, 300, 200);
constexpr int kWidth = 300;
constexpr int kHeight = 200;

class WindowSnap : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qxtest::g_server <= 0) {
      GTEST_SKIP() << "no Xvfb or xdotool";
    }
    for (QWidget* w : {&other_, &moved_}) {
      SnapWhenMoved(*w);
    }
    other_.setGeometry(kOther);
    moved_.setGeometry(600, 400, kWidth, kHeight);
    other_.show();
    moved_.show();
    ASSERT_TRUE(qxtest::WaitFor([&] { return other_.isVisible() && moved_.isVisible(); }));
  }

  // Moves ("windowmove") or sizes ("windowsize") the window from outside, as a window
  // manager does, and waits until its frame has come to rest at Want.
  bool ComesToRest(const std::string& verb, const QPoint& to, const QRect& want) {
    qxtest::XDo(verb + " " + std::to_string(moved_.winId()) + " " + std::to_string(to.x()) + " " +
                std::to_string(to.y()));
    return qxtest::WaitFor([&] { return moved_.frameGeometry() == want; });
  }
  std::string Where() const {
    const QRect r = moved_.frameGeometry();
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
  }

  QWidget other_;
  QWidget moved_;
};

TEST_F(WindowSnap, AWindowMovedNearAnEdgeRestsOnIt) {
  const QRect area = QApplication::primaryScreen()->availableGeometry();
  struct TCase {
    const char* What;
    QPoint MovedTo;
    QPoint RestsAt;
  };
  const std::vector<TCase> cases = {
      {"four pixels off the work area's left edge", {4, 500}, {0, 500}},
      {"three pixels right of the other window", {403, 150}, {400, 150}},
      {"five pixels below the other window", {150, 305}, {150, 300}},
      {"near the work area's bottom-right corner",
       {area.right() + 1 - kWidth - 5, area.bottom() + 1 - kHeight - 2},
       {area.right() + 1 - kWidth, area.bottom() + 1 - kHeight}},
  };
  for (const TCase& c : cases) {
    EXPECT_TRUE(ComesToRest("windowmove", c.MovedTo, QRect(c.RestsAt, QSize(kWidth, kHeight))))
        << c.What << ": rests at " << Where();
  }
}

TEST_F(WindowSnap, AWindowSizedNearAnEdgeStretchesToIt) {
  const QRect area = QApplication::primaryScreen()->availableGeometry();
  const QPoint far(500, 400);  // no edge within reach
  ASSERT_TRUE(ComesToRest("windowmove", far, QRect(far, QSize(kWidth, kHeight)))) << Where();
  // The right edge dragged to four pixels short of the work area's.
  const int short_width = area.right() + 1 - far.x() - 4;
  EXPECT_TRUE(ComesToRest("windowsize", {short_width, kHeight},
                          QRect(far.x(), far.y(), short_width + 4, kHeight)))
      << Where();
}

}  // namespace
}  // namespace platform

int main(int argc, char** argv) {
  return qxtest::RunOnOwnXServer<QApplication>(argc, argv);
}
