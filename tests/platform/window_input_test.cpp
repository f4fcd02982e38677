// The game window's keyboard and mouse as an X server delivers them: the test
// starts an X server of its own (Xvfb), types and moves the pointer with
// xdotool, and reads what the window's input filter published. Skipped where
// Xvfb or xdotool is missing.
#include "platform/window_input.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/game_window.h"
#include "platform/qt_presenter.h"
#include "support/event_wait.h"
#include "support/xvfb_server.h"

namespace platform {
namespace {

using qxtest::g_server;
using qxtest::XDo;

using qxtest::WaitFor;

class RealWindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (g_server < 0) {
      GTEST_SKIP() << "no Xvfb or xdotool";
    }
    window_ = std::make_unique<GameWindow>();
    window_->Show();
    input_ = std::make_unique<WindowInput>(*window_, state_);
    Focus(Top());
  }
  void TearDown() override {
    input_.reset();
    window_.reset();
  }
  QWidget* Top() const { return window_->GameWidget()->window(); }
  void Focus(QWidget* top) {
    top->activateWindow();
    if (!WaitFor([&] { return top->isActiveWindow(); }, qxtest::kFirstTryMs)) {
      XDo("windowfocus --sync " + std::to_string(top->winId()));
    }
    ASSERT_TRUE(WaitFor([&] { return top->isActiveWindow(); }));
  }
  bool KeyBecomes(int code, bool down) {
    return WaitFor([&] { return state_.KeyDown(code) == down; });
  }

  KeyMouseState state_;
  std::unique_ptr<GameWindow> window_;
  std::unique_ptr<WindowInput> input_;
};

TEST_F(RealWindowInput, KeysAreReadByScanCodeEvenWhenAShortcutTakesThem) {
  // A menu-style shortcut on Z: it takes Z's press, the game must still see the key held.
  auto* shortcut = new QAction(Top());
  shortcut->setShortcut(QKeySequence(Qt::Key_Z));
  shortcut->setShortcutContext(Qt::WindowShortcut);
  Top()->addAction(shortcut);
  int taken = 0;
  QObject::connect(shortcut, &QAction::triggered, [&taken] { ++taken; });
  ASSERT_TRUE(WaitFor([&] { return state_.foreground.load() == 1; }));

  const struct {
    const char* key;  // xdotool's key name
    int code;         // the configuration record's key code
  } keys[] = {
      {"Left", 0xCB},    {"Right", 0xCD},     {"Up", 0xC8},       {"Down", 0xD0},
      {"z", 0x2C},       {"x", 0x2D},         {"Return", 0x1C},   {"space", 0x39},
      {"Shift_L", 0x2A}, {"Control_R", 0x9D}, {"KP_Enter", 0x9C}, {"Escape", 0x01},
  };
  for (const auto& k : keys) {
    XDo(std::string("keydown ") + k.key);
    EXPECT_TRUE(KeyBecomes(k.code, true)) << k.key;
    XDo(std::string("keyup ") + k.key);
    EXPECT_TRUE(KeyBecomes(k.code, false)) << k.key;
  }
  // The shortcut did fire, and Z was still read. A key held past the server's auto-repeat delay
  // (as long as a loaded machine may take to see the press) fires it again.
  EXPECT_GE(taken, 1);
  for (int code = 0; code < kKeyCodeCount; ++code) {
    EXPECT_FALSE(state_.KeyDown(code)) << code;
  }
}

TEST_F(RealWindowInput, LosingTheFocusReleasesEveryHeldKey) {
  XDo("keydown Left");
  XDo("keydown z");
  ASSERT_TRUE(KeyBecomes(0xCB, true));
  ASSERT_TRUE(KeyBecomes(0x2C, true));
  QWidget other;
  other.resize(100, 100);
  other.show();
  Focus(&other);
  EXPECT_TRUE(KeyBecomes(0xCB, false));
  EXPECT_TRUE(KeyBecomes(0x2C, false));
  EXPECT_TRUE(WaitFor([&] { return state_.foreground.load() == 0; }));
  XDo("keyup Left");
  XDo("keyup z");
  Focus(Top());
  EXPECT_TRUE(WaitFor([&] { return state_.foreground.load() == 1; }));
  EXPECT_FALSE(state_.KeyDown(0xCB));
}

TEST_F(RealWindowInput, TheMouseIsReadInClientPixelsOfTheGameWidget) {
  QWidget* game = window_->GameWidget();
  const QPoint at = game->mapToGlobal(QPoint(100, 50));
  XDo("mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()));
  EXPECT_TRUE(WaitFor([&] {
    return state_.mouse_x.load() == 100 && state_.mouse_y.load() == 50 &&
           state_.mouse_inside.load() == 1;
  }));
  XDo("mousedown 1");
  EXPECT_TRUE(WaitFor([&] { return (state_.mouse_buttons.load() & kMouseLeft) != 0; }));
  XDo("mouseup 1");
  EXPECT_TRUE(WaitFor([&] { return state_.mouse_buttons.load() == 0; }));
  const QPoint outside = game->mapToGlobal(QPoint(game->width() + 50, game->height() + 50));
  XDo("mousemove --sync " + std::to_string(outside.x()) + " " + std::to_string(outside.y()));
  EXPECT_TRUE(WaitFor([&] { return state_.mouse_inside.load() == 0; }));
}

}  // namespace
}  // namespace platform

int main(int argc, char** argv) {
  return qxtest::RunOnOwnXServer<QApplication>(argc, argv);
}
