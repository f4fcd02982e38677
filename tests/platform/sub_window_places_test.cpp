// Where the room and lobby windows go beside the main window, and where the
// settings pages open: always inside the work area. The rules as a table of
// main-window places, then the real windows on an X server of the test's own
// (skipped where Xvfb is missing), with a panel's strip taken off the screen.
#include "platform/sub_window_places.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/game_window.h"
#include "platform/lobby_window.h"
#include "platform/qt_presenter.h"
#include "platform/room_window.h"
#include "platform/settings_dialog.h"
#include "platform/support/event_wait.h"
#include "platform/support/xvfb_server.h"
#include "platform/x_connection.h"

namespace platform {
namespace {

constexpr int32_t kFormWidth = 512;
constexpr int32_t kFormHeight = 240;
// A screen of 1024 x 768 with a panel of 28 pixels at its bottom.
constexpr ScreenRect kWorkArea{0, 0, 1024, 740};
// The pictures at window scale 1 and 2.
constexpr int32_t kPictureWidth = 512;
constexpr int32_t kPictureHeight = 240;
constexpr int32_t kScale1 = 1;
constexpr int32_t kScale2 = 2;
// A window manager's border: a title bar of 30 and edges of 4; the main window's menu bar.
constexpr FrameMargins kBorder{4, 30, 4, 4};
constexpr int32_t kMenuBar = 25;

bool Inside(const WindowRect& r, const ScreenRect& area) {
  return r.left >= area.left && r.top >= area.top && r.left + r.width <= area.right &&
         r.top + r.height <= area.bottom;
}

std::string Text(const WindowRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) +
         "x" + std::to_string(r.height);
}

TEST(KeepOnScreen, AFormPastAnEdgeComesBackToIt) {
  struct TCase {
    const char* What;
    WindowRect Form;
    ScreenRect Area;
    int32_t Left;
    int32_t Top;
  };
  constexpr ScreenRect kLeftPanel{48, 0, 1280, 1024};
  const std::vector<TCase> cases = {
      {"inside: unchanged", {100, 200, kFormWidth, kFormHeight}, kWorkArea, 100, 200},
      {"past the right edge",
       {600, 200, kFormWidth, kFormHeight},
       kWorkArea,
       1024 - kFormWidth,
       200},
      {"past the bottom, above the panel",
       {100, 600, kFormWidth, kFormHeight},
       kWorkArea,
       100,
       740 - kFormHeight},
      {"left of the screen", {-30, 200, kFormWidth, kFormHeight}, kWorkArea, 0, 200},
      {"above the screen", {100, -1, kFormWidth, kFormHeight}, kWorkArea, 100, 0},
      {"on a panel at the left", {20, 200, kFormWidth, kFormHeight}, kLeftPanel, 48, 200},
      {"wider than the area: at its left", {300, 0, 1100, kFormHeight}, kWorkArea, 0, 0},
  };
  for (const TCase& c : cases) {
    const WindowRect kept = KeepOnScreen(c.Form, c.Area);
    EXPECT_EQ(kept.left, c.Left) << c.What;
    EXPECT_EQ(kept.top, c.Top) << c.What;
    EXPECT_EQ(kept.width, c.Form.width) << c.What;
    EXPECT_EQ(kept.height, c.Form.height) << c.What;
  }
}

// The main window's frame at (left, top) for a picture of the scale.
WindowRect MainFrame(int32_t left, int32_t top, int32_t scale) {
  return {left, top, kPictureWidth * scale + kBorder.left + kBorder.right,
          kPictureHeight * scale + kMenuBar + kBorder.top + kBorder.bottom};
}

// A screen of 1280 x 1024 with a panel of 28 pixels at its top.
constexpr ScreenRect kLargeWorkArea{0, 28, 1280, 1024};
// The least client height the room and lobby windows' contents need.
constexpr int32_t kLeastHeight = 408;

TEST(SubWindowPlaces, EveryWindowLiesInsideTheWorkArea) {
  struct TCase {
    const char* What;
    WindowRect Main;
    ScreenRect Area;
    bool WithLobby;
    int32_t LobbyWidth;
    int32_t LobbyHeight;
    int32_t RoomWidth;
    int32_t RoomHeight;
  };
  const std::vector<TCase> cases = {
      {"smallest at 0,0 with the lobby", MainFrame(0, 0, kScale1), kWorkArea, true, kPictureWidth,
       kPictureHeight, kPictureWidth, kPictureHeight},
      {"smallest at 0,0, contents taller than the picture", MainFrame(0, 0, kScale1), kWorkArea,
       true, kPictureWidth, kLeastHeight, kPictureWidth, kLeastHeight},
      {"smallest at 0,0, a direct room", MainFrame(0, 0, kScale1), kWorkArea, false, 0, 0,
       kPictureWidth, kLeastHeight},
      {"at 700,560", MainFrame(700, 560, kScale1), kWorkArea, true, kPictureWidth, kLeastHeight,
       kPictureWidth, kLeastHeight},
      {"at the bottom-right corner", MainFrame(504, 441, kScale1), kWorkArea, true, kPictureWidth,
       kPictureHeight, kPictureWidth, kPictureHeight},
      {"partly above and left of the screen", MainFrame(-40, -20, kScale1), kWorkArea, true,
       kPictureWidth, kPictureHeight, kPictureWidth, kPictureHeight},
      {"double size at 0,0 below a top panel", MainFrame(0, 0, kScale2), kLargeWorkArea, true,
       kPictureWidth, kPictureHeight, kPictureWidth * kScale2, kPictureHeight * kScale2},
      {"double size at 200,300", MainFrame(200, 300, kScale2), kLargeWorkArea, false, 0, 0,
       kPictureWidth * kScale2, kPictureHeight * kScale2},
  };
  for (const TCase& c : cases) {
    WindowRect above = c.Main;
    if (c.WithLobby) {
      const WindowRect lobby =
          PlaceBelow(c.Main, c.Main, c.LobbyWidth, c.LobbyHeight, kBorder, c.Area);
      EXPECT_TRUE(Inside(lobby, c.Area)) << c.What << ": lobby at " << Text(lobby);
      EXPECT_EQ(lobby.height, c.LobbyHeight + kBorder.top + kBorder.bottom) << c.What;
      above = lobby;
    }
    const WindowRect room =
        c.WithLobby ? RoomPlace(c.Main, above, c.RoomWidth, c.RoomHeight, kBorder, c.Area)
                    : PlaceBelow(c.Main, above, c.RoomWidth, c.RoomHeight, kBorder, c.Area);
    EXPECT_TRUE(Inside(room, c.Area)) << c.What << ": room at " << Text(room);
    EXPECT_EQ(room.width, c.RoomWidth + kBorder.left + kBorder.right) << c.What;
  }
}

TEST(SubWindowPlaces, TheRoomWindowGoesBesideTheLobbyWindowRatherThanOverIt) {
  struct TCase {
    const char* What;
    WindowRect Main;
    ScreenRect Area;
    int32_t Height;  // of both windows' clients
    WindowRect Room;
  };
  constexpr int32_t kFrameWidth = kPictureWidth + kBorder.left + kBorder.right;
  constexpr int32_t kFrameHeight = kLeastHeight + kBorder.top + kBorder.bottom;
  const WindowRect main = MainFrame(0, 0, kScale1);
  const int32_t lobby_top = main.top + main.height;
  const std::vector<TCase> cases = {
      {"room below the lobby",
       main,
       kLargeWorkArea,
       kPictureHeight,
       {0, lobby_top + kPictureHeight + kBorder.top + kBorder.bottom, kFrameWidth,
        kPictureHeight + kBorder.top + kBorder.bottom}},
      {"no room below: beside the lobby",
       main,
       kLargeWorkArea,
       kLeastHeight,
       {kFrameWidth, lobby_top, kFrameWidth, kFrameHeight}},
      {"no room beside either: kept below, over the lobby",
       main,
       kWorkArea,
       kLeastHeight,
       {0, kWorkArea.bottom - kFrameHeight, kFrameWidth, kFrameHeight}},
  };
  for (const TCase& c : cases) {
    const WindowRect lobby = PlaceBelow(c.Main, c.Main, kPictureWidth, c.Height, kBorder, c.Area);
    const WindowRect room = RoomPlace(c.Main, lobby, kPictureWidth, c.Height, kBorder, c.Area);
    EXPECT_EQ(Text(room), Text(c.Room)) << c.What;
  }
}

TEST(SubWindowPlaces, BelowTheMainWindowWhereTheyFit) {
  const WindowRect main = MainFrame(0, 0, kScale1);
  const WindowRect lobby =
      PlaceBelow(main, main, kPictureWidth, kPictureHeight, kBorder, kWorkArea);
  EXPECT_EQ(lobby.left, main.left);
  EXPECT_EQ(lobby.top, main.top + main.height) << "directly below the main window";
  const WindowRect room =
      PlaceBelow(main, lobby, kPictureWidth, kPictureHeight, kBorder, kWorkArea);
  EXPECT_EQ(room.top + room.height, kWorkArea.bottom) << "no room below the lobby: above the panel";
}

// The test server's work area once a panel's strip is taken off; empty without a server.
ScreenRect g_work_area{};

void TakeOffPanel();

// The real windows on the test's X server, whose work area leaves out a panel's strip; a
// picture of the whole screen for each place of the main window stays in
// <build>/shots/window_places_<place>.png to be looked at.
class RealPlaces : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (qxtest::g_server > 0 && g_work_area.right == 0) {
      TakeOffPanel();
    }
  }
  void SetUp() override {
    if (g_work_area.right == 0) {
      GTEST_SKIP() << "no Xvfb or xdotool";
    }
    main_.Show();
    ASSERT_TRUE(qxtest::WaitFor([&] { return MainWindow().isVisible(); }));
  }
  void TearDown() override {
    room_.Hide();
    lobby_.Hide();
  }

  QWidget& MainWindow() const { return *main_.GameWidget()->window(); }
  static WindowRect Frame(const QWidget& w) {
    const QRect r = w.frameGeometry();
    return {r.left(), r.top(), r.width(), r.height()};
  }

  GameWindow main_;
  LobbyWindow lobby_{LobbyWindowActions{}};
  RoomWindow room_{[](const std::string&) { return true; }};
};

TEST_F(RealPlaces, TheRoomAndLobbyWindowsAndTheRoomPageOpenInsideTheWorkArea) {
  ASSERT_EQ(QApplication::primaryScreen()->availableGeometry().bottom() + 1, g_work_area.bottom)
      << "the work area without the panel";
  struct TCase {
    const char* What;
    int32_t Left;
    int32_t Top;
  };
  const std::vector<TCase> cases = {{"0_0", 0, 0}, {"700_560", 700, 560}, {"300_200", 300, 200}};
  for (const TCase& c : cases) {
    MainWindow().move(c.Left, c.Top);
    ASSERT_TRUE(qxtest::WaitFor([&] { return MainWindow().pos() == QPoint(c.Left, c.Top); }));
    ShowLobbyWindowBelow(main_, lobby_, true, kScale1);
    ShowRoomWindowBelow(main_, room_, lobby_, true);
    ASSERT_TRUE(qxtest::WaitFor([&] { return room_.Window()->isVisible(); }));
    EXPECT_TRUE(Inside(Frame(*lobby_.Window()), g_work_area))
        << c.What << ": lobby at " << Text(Frame(*lobby_.Window()));
    EXPECT_TRUE(Inside(Frame(*room_.Window()), g_work_area))
        << c.What << ": room at " << Text(Frame(*room_.Window()));
    // The room page opens centred over the main window; it is photographed open.
    SettingsDialog pages("qxz", &main_);
    WindowRect page{};
    QTimer::singleShot(0, [&] {
      QWidget* open = QApplication::activeModalWidget();
      if (open != nullptr) {
        page = Frame(*open);
        open->close();
      }
    });
    pages.AskRoomSelect({}, [](const RoomChoiceAnswer&) { return RoomCheck{}; });
    EXPECT_GT(page.width, 0) << c.What << ": the room page never opened";
    EXPECT_TRUE(Inside(page, g_work_area)) << c.What << ": room page at " << Text(page);
    const std::filesystem::path shots = std::filesystem::current_path() / "shots";
    std::filesystem::create_directories(shots);
    const std::filesystem::path file = shots / ("window_places_" + std::string(c.What) + ".png");
    EXPECT_TRUE(
        QApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(file.string())))
        << file;
  }
}

constexpr uint32_t kPanel = 28;

// Takes a panel's strip off the bottom of the test server's screen, as a desktop's panel
// does through the root window's work-area property, and waits until Qt has seen it.
void TakeOffPanel() {
  xcb_connection_t* connection = XConnection();
  const QRect screen = QApplication::primaryScreen()->geometry();
  const std::array<uint32_t, 4> area = {0, 0, static_cast<uint32_t>(screen.width()),
                                        static_cast<uint32_t>(screen.height()) - kPanel};
  const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const char kName[] = "_NET_WORKAREA";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, sizeof(kName) - 1, kName), nullptr);
  ASSERT_NE(atom, nullptr);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root->root, atom->atom, XCB_ATOM_CARDINAL,
                      32, area.size(), area.data());
  std::free(atom);
  xcb_flush(connection);
  if (qxtest::WaitFor([&] {
        return QApplication::primaryScreen()->availableGeometry().height() ==
               static_cast<int>(area[3]);
      })) {
    const QRect available = QApplication::primaryScreen()->availableGeometry();
    g_work_area = {available.left(), available.top(), available.left() + available.width(),
                   available.top() + available.height()};
  }
}

}  // namespace
}  // namespace platform

int main(int argc, char** argv) {
  return qxtest::RunOnOwnXServer<QApplication>(argc, argv);
}
