// The lobby and room windows on an X server of the test's own: filled from a
// lobby answer and from player records through the same code the game uses,
// typed into with real key events, and photographed into shots/lobby/ of the
// working folder (scripts/lobby_shots collects them). Without Xvfb or xdotool
// the tests are skipped.
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/net/dialog_pages.h"
#include "app/net/session_host.h"
#include "app/shell/window_settings_pages.h"
#include "data/field_text.h"
#include "data/glb_record.h"
#include "online/lobby/lobby_desk.h"
#include "online/lobby/lobby_lists.h"
#include "online/lobby/lobby_window_feed.h"
#include "online/lobby/web_checks.h"
#include "online/session/lobby_events.h"
#include "online/session/net_windows.h"
#include "online/session/online_lock_step_glue.h"
#include "online/session/online_session_dispatcher.h"
#include "online/support/peer_process.h"
#include "online/transport/net_msg.h"
#include "online/transport/turnq_net.h"
#include "platform/clock.h"
#include "platform/game_window.h"
#include "platform/lobby_window.h"
#include "platform/qt_presenter.h"
#include "platform/room_window.h"
#include "platform/settings_dialog.h"
#include "platform/sub_window_places.h"
#include "platform/support/event_wait.h"
#include "platform/support/xvfb_server.h"
#include "platform/text_codec.h"
#include "port_check.h"
#include "server/support/lobby_process.h"
#include "server/support/room_port.h"

namespace qx {
namespace {

const std::filesystem::path kShots = "shots/lobby";
const std::filesystem::path kRoomUiShots = "shots/roomui";

using platform::Utf8ToCp932;

using qxtest::WaitFor;

// Lets the window lay itself out and draw for a moment.
void Settle() {
  constexpr int kSettleMs = 400;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < kSettleMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

void Shoot(QWidget* window, const std::string& name, const std::filesystem::path& folder = kShots) {
  std::filesystem::create_directories(folder);
  Settle();
  ASSERT_TRUE(window->grab().save(QString::fromStdString((folder / name).string())));
}

void Focus(QWidget* window) {
  window->activateWindow();
  if (!WaitFor([&] { return window->isActiveWindow(); }, qxtest::kFirstTryMs)) {
    qxtest::XDo("windowfocus --sync " + std::to_string(window->winId()));
  }
  ASSERT_TRUE(WaitFor([&] { return window->isActiveWindow(); }));
}

// A lobby answer: five players, three of them hosts (a locked room with one
// guest, an open room, a full room), and chat lines.
std::string LobbyAnswer() {
  const std::string s = Utf8ToCp932(
      "qxlobby\n@@@\nerr=0\ntime=12:00:00\nmsg=ok\nupdt=5\nlognum=6\n"
      "st0=2\nid0=1\nnm0=あかね\nip0=192.0.2.1\nrid0=1\nrst0=1\nrmax0=4\nrpass0=*\nd00=12\nd10="
      "40\nd20=25\n"
      "st1=4\nid1=2\nnm1=ゆうき\nrid1=1\nrpass1=\nd01=3\nd11=8\nd21=2\n"
      "st2=2\nid2=3\nnm2=Pierre\nip2=192.0.2.3\nrid2=3\nrst2=1\nrmax2=2\nrpass2=\nd02=30\nd12="
      "90\nd22=60\n"
      "st3=3\nid3=4\nnm3=Mika\nip3=192.0.2.4\nrid3=4\nrst3=0\nrmax3=2\nrpass3=\nd03=7\nd13=10\nd23="
      "5\n"
      "st4=4\nid4=5\nnm4=Ola\nrid4=4\nrpass4=\nd04=1\nd14=1\nd24=0\n"
      "st5=1\nid5=6\nnm5=たろう\nrpass5=\nd05=1\nd15=0\nd25=0\n"
      "ch_ln=3\nch_ad0=Pierre > よろしく\nch_ad1=あかね > 鍵つきの部屋です\n"
      "ch_ad2=あかね さんがログインしました\n");
  return s;
}

// Totals that show the windows' formats: .777, .005, .000, 1.000, 2.5 and 25.
TQXGameRecord ShowcaseRecord(const char* name_utf8, uint32_t seed) {
  TQXGameRecord r{};
  SetNameText(r.Name, Utf8ToCp932(name_utf8));
  r.Seed = seed;
  uint32_t* t = r.Totals;
  t[kTotalMatches] = 9;
  t[kTotalWins] = 7;  // .777
  t[kTotalLongestStreak] = 5;
  t[kTotalStreak] = 3;
  t[kTotalShutouts] = 2;
  t[5] = 31;
  t[6] = 12;
  t[7] = 200;  // shots
  t[8] = 1;    // nice: .005
  t[9] = 0;    // special: .000
  t[10] = 50;
  t[11] = 20;
  t[12] = 500;   // holding time: 2.5 s per shot
  t[13] = 5000;  // passes: 25 per shot
  t[14] = 6;
  t[21] = 4;
  t[22] = 100;  // opponent shots
  t[15] = 30;
  t[16] = 40;
  t[kTotalShotHits] = 200;  // every shot hit: 1.000
  r.History[0].Result = moWon;
  r.History[0].Shots = 20;
  r.History[0].ShotHits = 9;
  r.History[0].HoldTime = 50;
  return r;
}

class LobbyWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qxtest::g_server < 0) {
      GTEST_SKIP() << "no Xvfb or xdotool";
    }
  }
};

TEST_F(LobbyWindows, TheLobbyShowsPlayersRoomsWithTheLockAndTheChat) {
  std::vector<std::string> sent;
  platform::LobbyWindow window({.send_chat =
                                    [&](const std::string& text) {
                                      sent.push_back(text);
                                      return true;
                                    },
                                .tick = {}});
  window.Show();
  TLobbyWindowFeed feed(window);
  TLobbyAPlayer lobby;
  const TLobbyReplyRead read = ReadLobbyReply(LobbyAnswer());
  ASSERT_TRUE(read.ok());
  feed.LobbyChanged(lobby.Apply(lrPoll, read.Reply, ""), lobby);
  window.SetRecordPages(LobbyRecordPages(ShowcaseRecord("あかね", 1)));

  const platform::LobbyLists lists = LobbyListsFor(lobby);
  ASSERT_EQ(lists.rooms.size(), 3u);
  const auto cell = [&](size_t room, size_t column) {
    return platform::Cp932ToUtf8(lists.rooms[room].cells[column]);
  };
  EXPECT_EQ(cell(0, 0), "あかね のへや Lv12");
  EXPECT_EQ(cell(0, 1), "2/2") << "the size column always says /2";
  EXPECT_EQ(cell(0, 2), "鍵") << "the lock only, never a password";
  EXPECT_EQ(cell(1, 2), "空");
  EXPECT_EQ(cell(2, 1), "2/2");
  EXPECT_EQ(cell(2, 2), "満");
  EXPECT_EQ(cell(2, 3), "対戦中");
  EXPECT_EQ(cell(0, 3), "対戦準備中");

  window.SelectRoom(0);
  EXPECT_TRUE(WaitFor([&] { return window.RoomMembers().size() == 2; }));
  EXPECT_EQ(window.RoomMembers(), (std::vector<std::string>{"あかね", "ゆうき"}));
  window.SelectRoom(2);  // the members follow the selection at once
  EXPECT_TRUE(WaitFor([&] {
    return window.RoomMembers() == std::vector<std::string>{"Mika", "Ola"};
  }));

  window.ShowPage(0);
  Focus(window.Window());
  window.ChatEdit()->setFocus();
  ASSERT_TRUE(WaitFor([&] { return window.ChatEdit()->hasFocus(); }));
  qxtest::XDo("type --delay 20 'hello lobby'");
  qxtest::XDo("key Return");
  ASSERT_TRUE(WaitFor([&] { return sent.size() == 1; }));
  EXPECT_EQ(sent[0], "hello lobby");
  EXPECT_FALSE(window.SendButton()->isEnabled()) << "until the chat's answer comes";
  EXPECT_TRUE(static_cast<QLineEdit*>(window.ChatEdit())->text().isEmpty());
  TLobbyAPlayer after = lobby;
  const TLobbyReplyRead chat_answer =
      ReadLobbyReply("@@@\nerr=0\nch_ln=4\nch_ad0=me > hello lobby\n");
  feed.LobbyChanged(after.Apply(lrChat, chat_answer.Reply, "me >> hello lobby"), after);
  EXPECT_TRUE(WaitFor([&] { return window.SendButton()->isEnabled(); }));
  EXPECT_EQ(window.LogLines().back(), "me >> hello lobby");
  EXPECT_NE(window.LogLines().front().find("ログインしました"), std::string::npos);

  Shoot(window.Window(), "lobby_log.png");
  window.ShowPage(1);
  Shoot(window.Window(), "lobby_players.png");
  window.ShowPage(2);
  window.SelectRoom(0);
  Shoot(window.Window(), "lobby_rooms.png");
  window.ShowPage(3);
  window.ShowRecordTab(platform::LobbyWindow::kRecordTabs - 1);
  Shoot(window.Window(), "lobby_record.png");
  window.ShowRecordTab(0);
  Shoot(window.Window(), "lobby_record_last_match.png");
}

TEST_F(LobbyWindows, TheLobbyLogIsClearedPastItsLimit) {
  platform::LobbyWindow window({});
  window.Show();
  for (int i = 0; i <= platform::LobbyWindow::kLogLimit + 1; ++i) {
    window.AddLog("line " + std::to_string(i), true);
  }
  EXPECT_EQ(window.LogLines().size(), 1u);
  EXPECT_EQ(window.LogLines()[0], "▼line " + std::to_string(platform::LobbyWindow::kLogLimit + 1));
}

TEST_F(LobbyWindows, TheRoomShowsMembersAndTheirRecords) {
  std::vector<std::string> sent;
  platform::RoomWindow window(kMembers, [&](const std::string& text) {
    sent.push_back(text);
    return true;
  });
  window.Show();
  std::array<TQXGameRecord, kMembers> records{};
  records[0] = ShowcaseRecord("あかね", 11);
  records[1] = ShowcaseRecord("ゆうき", 12);
  records[3] = ShowcaseRecord("Ola", 14);
  std::memset(records[1].Name, 'y', sizeof(records[1].Name));  // a name without its end
  records[1].Totals[kTotalWins] = 1;
  records[1].Totals[kTotalMatches] = 200;  // .005
  window.SetMembers(RoomMembersFor(records), true);
  window.SetAddresses("192.168.1.20", "203.0.113.5");
  // The list names the fourth member too: a gap in the slots ends nothing.
  ASSERT_TRUE(WaitFor([&] { return window.MemberNames().size() == 3; }))
      << ::testing::PrintToString(window.MemberNames());
  EXPECT_EQ(window.MemberNames()[0], "あかね");
  EXPECT_EQ(window.MemberNames()[1], std::string(64, 'y')) << "read within its field";
  EXPECT_EQ(window.MemberNames()[2], "Ola");
  EXPECT_EQ(window.MemberTabsShown(), (std::vector<bool>{true, true, false, true}));
  Shoot(window.Window(), "room_members.png");
  window.ShowMemberTab(1);
  Shoot(window.Window(), "room_member_2.png");

  window.ShowPage(0);
  window.AddMsg(Utf8ToCp932("ホスト あかね の部屋に入りました"));
  window.AddChatLine(Utf8ToCp932("あかね"), Utf8ToCp932("よろしく"));
  Focus(window.Window());
  window.ChatEdit()->setFocus();
  ASSERT_TRUE(WaitFor([&] { return window.ChatEdit()->hasFocus(); }));
  qxtest::XDo("type --delay 20 'gg'");
  const QPoint button = window.SendButton()->mapToGlobal(window.SendButton()->rect().center());
  qxtest::XDo("mousemove --sync " + std::to_string(button.x()) + " " + std::to_string(button.y()));
  qxtest::XDo("click 1");
  ASSERT_TRUE(WaitFor([&] { return sent.size() == 1; }));
  EXPECT_EQ(sent[0], "gg");
  EXPECT_EQ(window.LogLines().back(), "あかね　「よろしく");
  Shoot(window.Window(), "room_messages.png");
}

// The window's chat goes through the client to the real service, and another
// player hears it; the window's tick counts toward the next poll in its caption.
TEST_F(LobbyWindows, TheLobbyWindowChatsThroughTheRealService) {
  qxlobby::testing::TLobbyProcess service;
  ASSERT_GT(service.Port(), 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(service.Port());
  std::atomic<uint8_t> logged_in{0};
  TLobbyDesk desk(base, {.Pid = 1, .RecordName = "akane", .OnlineName = "akane"}, logged_in);
  desk.Show(ShowcaseRecord("akane", 1));
  ASSERT_TRUE(desk.Client().Login());
  EXPECT_TRUE(WaitFor([&] { return !desk.Window().LogLines().empty(); }));

  Focus(desk.Window().Window());
  desk.Window().ChatEdit()->setFocus();
  ASSERT_TRUE(WaitFor([&] { return desk.Window().ChatEdit()->hasFocus(); }));
  qxtest::XDo("type --delay 20 'konnichiwa'");
  qxtest::XDo("key Return");
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<std::string> lines = desk.Window().LogLines();
    return !lines.empty() && lines.back() == "akane >> konnichiwa" &&
           desk.Window().SendButton()->isEnabled();
  }));

  // Another player logs in and hears the chat with the lines its login brings.
  struct THeard : TLobbyListener {
    void LobbyChanged(const TLobbyApplied& applied, const TLobbyAPlayer&) override {
      for (const TLobbyLine& line : applied.Lines) {
        lines.push_back(line.Text);
      }
    }
    std::vector<std::string> lines;
  } heard;
  std::atomic<uint8_t> other_in{0};
  {
    TLobbyClient other(std::make_unique<TLobbyHttp>(base),
                       {.Pid = 2, .RecordName = "yuki", .OnlineName = "yuki"}, other_in, heard);
    ASSERT_TRUE(other.Login());
  }
  EXPECT_NE(std::find(heard.lines.begin(), heard.lines.end(), "akane > konnichiwa"),
            heard.lines.end());
  EXPECT_TRUE(WaitFor([&] {
    return desk.Window().Window()->windowTitle().endsWith(QStringLiteral("[1]"));
  })) << "the tick counts in the caption";
  Shoot(desk.Window().Window(), "lobby_live.png");
  desk.Client().Logout();
  EXPECT_TRUE(WaitFor([&] { return logged_in.load() == 0; }));
}

// Without a running session only the first member's tab shows.
TEST_F(LobbyWindows, OutsideASessionOnlyTheFirstTabShows) {
  platform::RoomWindow window(kMembers, {});
  std::array<TQXGameRecord, kMembers> records{};
  records[0] = ShowcaseRecord("a", 1);
  records[1] = ShowcaseRecord("b", 2);
  window.SetMembers(RoomMembersFor(records), false);
  EXPECT_EQ(window.MemberTabsShown(), (std::vector<bool>{true, false, false, false}));
}

// The lobby route shows both windows, the lobby's directly below the main window and the room's
// below it, on the screen; the window menu puts a moved window back; a reset hides both and
// starts their logs afresh; a direct room shows the room window only.
TEST_F(LobbyWindows, TheWindowsSitBelowTheMainWindowAndGoOnReset) {
  TGlobalVEK glb(TGlobalVEK::NoFile{});
  TTurnqNet net(glb, platform::SystemClock(), {});
  platform::GameWindow main;
  main.Show();
  Settle();
  TLobbyDesk desk("", {.Pid = 1, .RecordName = "a", .OnlineName = "a"}, glb.Net.LoggedIn);
  TNetWindows windows(main, desk.Window(), net, glb);
  const QWidget& main_window = *main.GameWidget()->window();
  QWidget& lobby = *desk.Window().Window();

  glb.Net.ConnectionChoice.store(ckLobby);
  windows.ArrangeSubWindows(true);
  Settle();
  ASSERT_TRUE(lobby.isVisible());
  const QRect main_frame = main_window.frameGeometry();
  const platform::WindowRect lobby_at = platform::FrameOf(desk.Window());
  EXPECT_EQ(lobby_at.left, main_frame.left());
  EXPECT_EQ(lobby_at.top, main_frame.top() + main_frame.height()) << "directly below";
  const QRect screen = QApplication::primaryScreen()->geometry();
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) {
      EXPECT_TRUE(screen.contains(w->frameGeometry().topLeft())) << "kept on the screen";
    }
  }
  lobby.move(lobby_at.left + 200, lobby_at.top + 50);
  windows.ArrangeSubWindows(true);  // the window menu's arrange item
  Settle();
  EXPECT_EQ(platform::FrameOf(desk.Window()).top, lobby_at.top) << "put back";

  desk.Window().AddLog(Utf8ToCp932("ログインしました"), true);
  windows.Room().AddMsg(Utf8ToCp932("部屋を作成しました"));
  windows.ResetSubWindows();
  Settle();
  EXPECT_FALSE(lobby.isVisible());
  EXPECT_TRUE(desk.Window().LogLines().empty()) << "the logs start empty, with no stray line";
  EXPECT_TRUE(windows.Room().LogLines().empty());

  glb.Net.ConnectionChoice.store(ckDirect);
  windows.ArrangeSubWindows(true);
  Settle();
  EXPECT_FALSE(lobby.isVisible()) << "a direct room has no lobby";
  windows.ResetSubWindows();
}

// The settings dialog's lobby pages, photographed while open: the room list with a locked
// room selected and a refusal shown, and the room's making with the lock on.
TEST_F(LobbyWindows, TheLobbyPagesArePhotographedOpen) {
  platform::SettingsDialog dialog("qxz", nullptr);
  const std::vector<platform::RoomRowTexts> rooms = {{"あかね のへや Lv12", "2/2", "鍵"},
                                                     {"Pierre のへや Lv30", "1/2", "空"}};
  QTimer::singleShot(0, [&] {
    QTest::keyClicks(dialog.Edit(platform::SettingsDialog::Page::kRoomSelect), "nope");
    QTest::mouseClick(dialog.ConfirmButton(platform::SettingsDialog::Page::kRoomSelect),
                      Qt::LeftButton);
    Shoot(QApplication::activeModalWidget(), "page_room_select.png");
    QApplication::activeModalWidget()->close();
  });
  dialog.AskRoomSelect(rooms, [](const platform::RoomChoiceAnswer&) {
    return platform::RoomCheck{platform::RoomCheck::State::kRefused,
                               "入室できませんでした（パスワードが違うか、部屋が満員です）"};
  });
  QTimer::singleShot(0, [&] {
    QTest::mouseClick(dialog.LockBox(), Qt::LeftButton);
    QTest::keyClicks(dialog.Edit(platform::SettingsDialog::Page::kRoomCreate), "kagi77");
    Shoot(QApplication::activeModalWidget(), "page_room_create.png");
    QApplication::activeModalWidget()->close();
  });
  EXPECT_FALSE(dialog.AskRoomCreate().has_value());
}

// The room page's grid shows its headers and its note for an empty list whole: each column at
// least as wide as its header's text, the note across the row. Photographed empty and filled.
TEST_F(LobbyWindows, TheRoomPageShowsItsHeadersAndItsEmptyNoteWhole) {
  platform::SettingsDialog dialog("qxz", nullptr);
  const std::vector<platform::RoomRowTexts> rooms = {{"あかね のへや Lv12", "2/2", "鍵"},
                                                     {"Pierre のへや Lv30", "1/2", "空"}};
  for (const bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "empty" : "two rooms");
    bool looked = false;
    QTimer::singleShot(0, [&] {
      QWidget* page = QApplication::activeModalWidget();
      ASSERT_NE(page, nullptr);
      auto* grid = page->findChild<QTableWidget*>(QStringLiteral("StringGrid_roomlist"));
      ASSERT_NE(grid, nullptr);
      Settle();
      const QHeaderView* header = grid->horizontalHeader();
      for (int column = 0; column < grid->columnCount(); ++column) {
        const QString title = grid->horizontalHeaderItem(column)->text();
        EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(title))
            << title.toStdString();
      }
      for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
          const QTableWidgetItem* item = grid->item(row, column);
          if (item != nullptr) {
            EXPECT_GE(grid->visualItemRect(item).width(),
                      grid->fontMetrics().horizontalAdvance(item->text()))
                << item->text().toStdString();
          }
        }
      }
      if (empty) {
        EXPECT_EQ(grid->item(0, 0)->text().toStdString(), "（部屋が作成されていません）");
      }
      Shoot(page, empty ? "page_room_select_empty.png" : "page_room_select_two.png", kRoomUiShots);
      looked = true;
      page->close();
    });
    dialog.AskRoomSelect(empty ? std::vector<platform::RoomRowTexts>{} : rooms,
                         [](const platform::RoomChoiceAnswer&) { return platform::RoomCheck{}; });
    EXPECT_TRUE(looked);
  }
}

// The game as the lobby's events reach it in these tests: the global state and the settings
// dialog's pages over the main window. Nothing here plays a match.
class TPagesOnlyHost final : public TSessionHost {
 public:
  TPagesOnlyHost(TGlobalVEK& glb, TSettingsPages& pages) : glb_(glb), pages_(pages) {}
  TGlobalVEK& Glb() override { return glb_; }
  TSceneNo CurrentSceneNo() const override { return scTitle; }
  bool IsNetMatchPlaying() const override { return false; }
  TAllObTx& AllObTx() override { throw std::logic_error("no match here"); }
  void RestartSchedule() override {}
  void ResetGame(TSceneNo /*target*/) override {}
  void ReloadMatchTextures() override {}
  TADIVEK& Pads() override { throw std::logic_error("no pads here"); }
  void CfgBtn() override {}
  void ReloadConfiguration() override {}
  TSoundService& Sound() override { throw std::logic_error("no sound here"); }
  void ShowDialogPage(TDialogPage /*page*/) override {}
  TSettingsPages& Pages() override { return pages_; }

 private:
  TGlobalVEK& glb_;
  TSettingsPages& pages_;
};

// The lobby route of one player with the real windows: the main window, the lobby desk, the
// room window, the settings dialog's pages and the lobby's session events. Lobby_url empty: no
// lobby set.
struct TWindowedRoute {
  // limits: the lobby's time limits (a test may wait less for a lobby that does not answer).
  // room_port: the check room's (0: a free one, which the service does not check).
  explicit TWindowedRoute(const std::string& lobby_url,
                          platform::HttpLimits limits = TLobbyHttp::kLimits, uint16_t room_port = 0)
      : net(glb, platform::SystemClock(), {}),
        desk(lobby_url, {.Pid = 1, .RecordName = "viewer", .OnlineName = "viewer"},
             glb.Net.LoggedIn, limits),
        windows(main, desk.Window(), net, glb),
        pages(&main, "qxz"),
        host(glb, pages),
        glue(net, host),
        // By default the check room on a free port: the service checks none outside its
        // range, and no other run's room is in the way.
        events(net, host, glue, desk.Client(), &windows,
               {.LobbyUrl = lobby_url, .RoomPort = room_port}) {
    main.Show();
  }
  ~TWindowedRoute() {
    windows.ResetSubWindows();
    net.Disconnect();
  }

  TGlobalVEK glb{TGlobalVEK::NoFile{}};
  TTurnqNet net;
  platform::GameWindow main;
  TLobbyDesk desk;
  TNetWindows windows;
  TWindowSettingsPages pages;
  TPagesOnlyHost host;
  TOnlineLockStepGlue glue;
  TLobbySessionEvents events;
};

// Another player at the lobby, with a room of its own when asked.
struct TLobbyHost {
  TLobbyHost(const std::string& base, const std::string& name, uint32_t pid)
      : client(std::make_unique<TLobbyHttp>(base),
               {.Pid = pid, .RecordName = name, .OnlineName = name}, logged_in, quiet) {}
  struct TQuiet : TLobbyListener {
    void LobbyChanged(const TLobbyApplied&, const TLobbyAPlayer&) override {}
  } quiet;
  std::atomic<uint8_t> logged_in{0};
  TLobbyClient client;
};

constexpr int32_t kRoomOfTwo = 2;
const std::string kRoomPassword = "kagi77";

// The viewer's route and akane log in to the lobby, akane makes a room of two, and the
// viewer's list shows it.
void ListAkanesRoom(TWindowedRoute& route, TLobbyHost& akane, const std::string& password) {
  route.glb.Net.ConnectionChoice.store(ckLobby);
  ASSERT_TRUE(route.events.Serve(TReservedEvent::kLobbyWin));
  ASSERT_TRUE(route.desk.Client().Login());
  ASSERT_TRUE(akane.client.Login());
  akane.client.RequestRoomMake(kRoomOfTwo, password);
  ASSERT_TRUE(WaitFor([&] { return akane.client.Idle(); }));
  route.desk.Client().RequestCheck();
  ASSERT_TRUE(WaitFor([&] { return route.desk.Client().RoomCount() == 1; }));
}

// Frames of the route as the game runs them, about sixty a second: the lobby's part of each
// frame, then the windows' events. Until Done holds or Limit frames passed; the frames run.
int32_t RunFrames(TWindowedRoute& route, const std::function<bool()>& done, int32_t limit) {
  constexpr int kFrameMs = 16;
  int32_t frames = 0;
  while (!done() && frames < limit) {
    route.events.Frame();
    QTest::qWait(kFrameMs);
    ++frames;
  }
  return frames;
}

constexpr int32_t kMinuteOfFrames = 3600;
// Frames that show the game went on while it waited for the lobby (a wait that held the frames
// lets none pass): few enough that a loaded machine makes them long before any time-out.
constexpr int32_t kFramesGoingOn = 10;

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The service's port probe (the bare header of kind nmUdpCheck) from source_ip to the room port
// on 127.0.0.1, as a service on that address sends it.
bool SendProbeFrom(const char* source_ip, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  sockaddr_in to = from;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const TNetMsgHeader probe{.Kind = nmUdpCheck, .Sender = kNoSender, .Size = 0};
  const bool sent = fd >= 0 && ::inet_pton(AF_INET, source_ip, &from.sin_addr) == 1 &&
                    ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof(from)) == 0 &&
                    ::sendto(fd, &probe, sizeof(probe), 0, reinterpret_cast<const sockaddr*>(&to),
                             sizeof(to)) == static_cast<ssize_t>(sizeof(probe));
  if (fd >= 0) {
    ::close(fd);
  }
  return sent;
}

// A lobby that stops answering during the login (a stopped process): the frames go on while
// the port checks and the login wait for it, and when their time-outs end the login fails with
// its message and the connection menu's flag.
TEST_F(LobbyWindows, ALoginToAStoppedLobbyLetsTheFramesGoOn) {
  qxlobby::testing::TLobbyProcess service;
  ASSERT_GT(service.Port(), 0);
  const pid_t service_pid = service.Pid();
  ASSERT_GT(service_pid, 0);
  TWindowedRoute route("http://127.0.0.1:" + std::to_string(service.Port()));
  route.glb.Net.ConnectionChoice.store(ckLobby);
  ASSERT_TRUE(route.events.Serve(TReservedEvent::kLobbyWin));
  ASSERT_EQ(::kill(service_pid, SIGSTOP), 0);
  route.glb.Net.NetEvents.RequestBusy.store(1);  // as the connection menu posts it
  ASSERT_TRUE(route.events.Serve(TReservedEvent::kLobbyLogin));
  const bool answered_at_once = route.glb.Net.LoginFailed.load() != 0;
  const int32_t frames = RunFrames(
      route, [&] { return route.glb.Net.LoginFailed.load() != 0; }, 2 * kMinuteOfFrames);
  ::kill(service_pid, SIGCONT);
  EXPECT_FALSE(answered_at_once) << "the event waited for the lobby";
  EXPECT_EQ(route.glb.Net.LoginFailed.load(), 1);
  EXPECT_EQ(route.glb.Net.LoggedIn.load(), 0);
  EXPECT_GT(frames, kFramesGoingOn) << "frames while the login waited";
  EXPECT_TRUE(
      WaitFor([&] { return HasLine(route.windows.Room().LogLines(), "▼ログインに失敗しました"); }));
  EXPECT_TRUE(WaitFor([&] {
    return HasLine(route.desk.Window().LogLines(), "▼ロビーサーバーから応答がありませんでした");
  }));
  EXPECT_FALSE(route.net.IsActive()) << "the check room is closed";
}

// A lobby that refuses the port checks (this address asked for too many in the last minute):
// the login goes on, and the room window says that the ports could not be checked and why,
// never that they are closed, and sends nobody to the router.
TEST_F(LobbyWindows, ALoginWhosePortChecksTheLobbyRefusedSaysTheyWereNotChecked) {
  qxlobby::testing::TLobbyProcess service;
  ASSERT_GT(service.Port(), 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(service.Port());
  const TWebChecks checks(base);
  for (int i = 0; i < qxlobby::kPortChecksPerWindow; ++i) {
    ASSERT_TRUE(checks.CheckPortOpen(false, qxlobby::kFirstRoomPort).ok()) << i;
  }
  TWindowedRoute route(base);
  route.glb.Net.ConnectionChoice.store(ckLobby);
  ASSERT_TRUE(route.events.Serve(TReservedEvent::kLobbyWin));
  ApplyLoginName(route.glb, "viewer");           // the name page's
  route.glb.Net.NetEvents.RequestBusy.store(1);  // as the connection menu posts it
  ASSERT_TRUE(route.events.Serve(TReservedEvent::kLobbyLogin));
  // No frame runs until the checks and the login were answered: the frames after are the login's
  // own wait, and a probe the service never sent is not waited for.
  ASSERT_TRUE(WaitFor([&] { return route.desk.Client().Idle(); }));
  const int32_t frames = RunFrames(
      route,
      [&] { return route.glb.Net.LoggedIn.load() != 0 || route.glb.Net.LoginFailed.load() != 0; },
      kMinuteOfFrames);
  ASSERT_EQ(route.glb.Net.LoggedIn.load(), 1)
      << ::testing::PrintToString(route.windows.Room().LogLines());
  EXPECT_LT(frames, TLobbySessionEvents::kProbeGraceFrames);
  EXPECT_EQ(route.glb.Net.PortsOpen.load(), 0) << "no rooms of its own without a verdict";
  platform::RoomWindow& room = route.windows.Room();
  const std::string kNotChecked = "▼ポートの開放を確認できませんでした";
  ASSERT_TRUE(WaitFor([&] { return HasLine(room.LogLines(), kNotChecked); }));
  const auto lines_with = [&](const std::string& part) {
    const std::vector<std::string> lines = room.LogLines();
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    });
  };
  EXPECT_EQ(
      lines_with(
          "番ポートの開放を確認できませんでした（ロビーサーバーがチェックを受け付けませんでした）"),
      2)
      << "one line for each port, with the reason";
  EXPECT_TRUE(HasLine(room.LogLines(), "▼他ホストの部屋への入室のみ可能です"));
  EXPECT_EQ(lines_with("開放されていません"), 0) << ::testing::PrintToString(room.LogLines());
  EXPECT_EQ(lines_with("ルーター"), 0);
  room.ShowPage(0);
  Shoot(room.Window(), "room_ports_not_checked.png", kRoomUiShots);
  route.desk.Client().Logout();
  EXPECT_TRUE(WaitFor([&] { return route.glb.Net.LoggedIn.load() == 0; }));
}

// The service's UDP probe comes by a path of its own and may land after the service said it
// sent it, and after the login's answer. The lobby here listens on 127.0.0.2, so the probe it
// sends (from 127.0.0.1) is not its own, and the test sends the late one: a probe that comes
// while the login waits for it opens the player's rooms; with none, the login still ends, after
// its wait, with the ports closed.
TEST_F(LobbyWindows, ALoginWaitsAWhileForAPortProbeThatComesAfterTheLobbysAnswer) {
  constexpr char kLobbyIp[] = "127.0.0.2";
  constexpr int32_t kFramesBeforeProbe = 20;
  for (const bool probe_comes : {true, false}) {
    SCOPED_TRACE(probe_comes ? "a late probe" : "no probe");
    qxlobby::testing::TLobbyProcess service({}, kLobbyIp);
    ASSERT_GT(service.Port(), 0);
    const uint16_t room_port = qxlobby::testing::FreeRoomPort();
    ASSERT_NE(room_port, 0);
    TWindowedRoute route("http://" + std::string(kLobbyIp) + ":" + std::to_string(service.Port()),
                         TLobbyHttp::kLimits, room_port);
    route.glb.Net.ConnectionChoice.store(ckLobby);
    ASSERT_TRUE(route.events.Serve(TReservedEvent::kLobbyWin));
    ApplyLoginName(route.glb, "viewer");
    route.glb.Net.NetEvents.RequestBusy.store(1);  // as the connection menu posts it
    ASSERT_TRUE(route.events.Serve(TReservedEvent::kLobbyLogin));
    // No frame runs until the checks and the login were answered: the wait is all frames later.
    ASSERT_TRUE(WaitFor([&] { return route.desk.Client().Idle(); }));
    RunFrames(
        route, [] { return false; }, kFramesBeforeProbe);
    if (probe_comes) {
      ASSERT_TRUE(SendProbeFrom(kLobbyIp, room_port));
    }
    const int32_t frames = RunFrames(
        route, [&] { return route.glb.Net.LoggedIn.load() != 0; }, kMinuteOfFrames);
    ASSERT_EQ(route.glb.Net.LoggedIn.load(), 1);
    EXPECT_EQ(route.glb.Net.PortsOpen.load(), probe_comes ? 1 : 0)
        << ::testing::PrintToString(route.windows.Room().LogLines());
    const std::string udp_open = "▼UDP:" + std::to_string(room_port) + " の開放を確認しました";
    // The port lines come together: the open port's, or with no probe the closed ports' note.
    const std::string port_line = probe_comes ? udp_open : "▼他ホストの部屋への入室のみ可能です";
    EXPECT_TRUE(WaitFor([&] { return HasLine(route.windows.Room().LogLines(), port_line); }));
    EXPECT_EQ(HasLine(route.windows.Room().LogLines(), udp_open), probe_comes);
    // The login ends as the probe comes, or once the wait is over when none does.
    EXPECT_LT(frames, probe_comes ? TLobbySessionEvents::kProbeGraceFrames - kFramesBeforeProbe
                                  : kMinuteOfFrames);
    route.desk.Client().Logout();
    EXPECT_TRUE(WaitFor([&] { return route.glb.Net.LoggedIn.load() == 0; }));
  }
}

// The lobby restarts and forgets every session: the next answer says the player is not logged
// in. The game then takes itself as logged out, once: the lists go, the lobby log says so a
// single time, the polls stop; and the login of the connection menu works again.
TEST_F(LobbyWindows, ALobbyThatForgotThePlayerLogsItOutOnceAndTakesANewLogin) {
  auto service = std::make_unique<qxlobby::testing::TLobbyProcess>();
  const int port = service->Port();
  ASSERT_GT(port, 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  TWindowedRoute route(base);
  TLobbyHost akane(base, "akane", 11);
  ASSERT_NO_FATAL_FAILURE(ListAkanesRoom(route, akane, ""));

  service->Stop();
  service.reset();
  service = std::make_unique<qxlobby::testing::TLobbyProcess>(
      std::vector<std::string>{"--port", std::to_string(port)});
  ASSERT_EQ(service->Port(), port) << "restarted where the game looks for it";
  const std::string kLoggedOut = "▼ロビーからログアウトされました（もう一度ログインしてください）";
  const auto said = [&] {
    const std::vector<std::string> lines = route.desk.Window().LogLines();
    return std::count(lines.begin(), lines.end(), kLoggedOut);
  };
  route.desk.Client().RequestCheck();  // the next poll
  ASSERT_TRUE(WaitFor([&] { return route.glb.Net.LoggedIn.load() == 0; }));
  ASSERT_TRUE(WaitFor([&] { return said() == 1; }));
  const TLobbyAPlayer lobby = route.desk.Client().Lobby();
  EXPECT_EQ(lobby.PlayerCount, 0);
  EXPECT_EQ(lobby.RoomCount, 0);
  route.events.Frame();
  EXPECT_EQ(route.glb.Net.LobbyRooms.load(), 0) << "the connection menu's room count";

  const size_t lines_before = route.desk.Window().LogLines().size();
  for (int32_t tick = 0; tick < 2 * TLobbyClient::kPollEvery; ++tick) {
    route.desk.Client().Tick();
  }
  EXPECT_TRUE(route.desk.Client().Idle()) << "no poll while logged out";
  Settle();
  EXPECT_EQ(route.desk.Window().LogLines().size(), lines_before);
  EXPECT_EQ(said(), 1);

  // The connection menu logs in again, to the service that now runs.
  ApplyLoginName(route.glb, "viewer");  // the name page's
  route.glb.Net.NetEvents.RequestBusy.store(1);
  ASSERT_TRUE(route.events.Serve(TReservedEvent::kLobbyLogin));
  RunFrames(
      route,
      [&] { return route.glb.Net.LoggedIn.load() != 0 || route.glb.Net.LoginFailed.load() != 0; },
      kMinuteOfFrames);
  EXPECT_EQ(route.glb.Net.LoggedIn.load(), 1);
  route.desk.Client().Logout();
  EXPECT_TRUE(WaitFor([&] { return route.glb.Net.LoggedIn.load() == 0; }));
}

// After a logout the lobby window lists nobody, and a login that then fails (the lobby stopped)
// leaves it so: the window never goes on listing the player, with a count of one, from before.
TEST_F(LobbyWindows, AfterALogoutAndAFailedLoginTheLobbyWindowListsNobody) {
  qxlobby::testing::TLobbyProcess service;
  ASSERT_GT(service.Port(), 0);
  platform::HttpLimits quick = TLobbyHttp::kLimits;
  quick.total_ms = 2000;  // the stopped lobby's wait
  TWindowedRoute route("http://127.0.0.1:" + std::to_string(service.Port()), quick);
  route.glb.Net.ConnectionChoice.store(ckLobby);
  ASSERT_TRUE(route.events.Serve(TReservedEvent::kLobbyWin));
  const platform::LobbyWindow& window = route.desk.Window();
  ASSERT_TRUE(route.desk.Client().Login());
  ASSERT_TRUE(WaitFor([&] { return window.LoginCount() == "1"; }));
  EXPECT_EQ(window.LoginNames(), std::vector<std::string>{"viewer"});
  // The lobby's own line, in the language of the window around it.
  EXPECT_TRUE(WaitFor([&] {
    const std::vector<std::string> lines = window.LogLines();
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& l) { return l.ends_with(" ロビーへようこそ"); });
  }));
  Shoot(window.Window(), "lobby_logged_in.png");

  route.desk.Client().Logout();
  ASSERT_TRUE(
      WaitFor([&] { return route.glb.Net.LoggedIn.load() == 0 && route.desk.Client().Idle(); }));
  EXPECT_TRUE(WaitFor([&] { return window.LoginCount() == "0"; })) << "after the logout";
  ASSERT_EQ(::kill(service.Pid(), SIGSTOP), 0);
  const bool logged_in = route.desk.Client().Login();
  ::kill(service.Pid(), SIGCONT);
  EXPECT_FALSE(logged_in);
  EXPECT_TRUE(WaitFor(
      [&] { return HasLine(window.LogLines(), "▼ロビーサーバーから応答がありませんでした"); }));
  EXPECT_EQ(window.LoginCount(), "0") << "after the failed login";
  EXPECT_TRUE(window.LoginNames().empty());
}

// A chat line goes out only where it can: the lobby's while logged in, the room's while the
// room is open. A line that did not go out stays in the edit, and the button stays usable.
TEST_F(LobbyWindows, AChatLineThatCannotGoOutStaysInTheEdit) {
  struct TCase {
    const char* name;
    bool lobby;  // the lobby window's chat, else the room window's
    bool open;   // logged in (lobby) or the room made (room)
    bool sent;
  };
  const std::vector<TCase> cases = {
      {"lobby_logged_out", true, false, false},
      {"room_closed", false, false, false},
      {"room_open", false, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TWindowedRoute route("");
    route.glb.Net.ConnectionChoice.store(ckLobby);
    ASSERT_TRUE(route.events.Serve(TReservedEvent::kLobbyWin));
    if (!c.lobby && c.open) {
      ASSERT_EQ(route.net.MakeRoom(0, kMembers, "host"), mrMade);
    }
    QWidget* window = c.lobby ? route.desk.Window().Window() : route.windows.Room().Window();
    auto* edit = static_cast<QLineEdit*>(c.lobby ? route.desk.Window().ChatEdit()
                                                 : route.windows.Room().ChatEdit());
    QWidget* button =
        c.lobby ? route.desk.Window().SendButton() : route.windows.Room().SendButton();
    const size_t lobby_lines = route.desk.Window().LogLines().size();
    Focus(window);
    edit->setFocus();
    ASSERT_TRUE(WaitFor([&] { return edit->hasFocus(); }));
    qxtest::XDo("type --delay 20 'yoroshiku'");
    ASSERT_TRUE(WaitFor([&] { return edit->text() == QStringLiteral("yoroshiku"); }));
    qxtest::XDo("key Return");
    Settle();
    EXPECT_EQ(edit->text().isEmpty(), c.sent);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(route.desk.Client().Idle()) << "nothing asked of the lobby";
    EXPECT_EQ(route.desk.Window().LogLines().size(), lobby_lines) << "no failure shown";
    route.net.Disconnect();
  }
}

// The room page as the player meets it inside the lobby's event: its grid and parts.
struct TRoomPage {
  QWidget* dialog = nullptr;
  QTableWidget* grid = nullptr;
  QLineEdit* password = nullptr;
  QPushButton* enter = nullptr;
  QPushButton* cancel = nullptr;  // the shown page's "やめる"
  QLabel* refusal = nullptr;

  static TRoomPage Open() {
    TRoomPage page;
    page.dialog = QApplication::activeModalWidget();
    if (page.dialog != nullptr) {
      page.grid = page.dialog->findChild<QTableWidget*>(QStringLiteral("StringGrid_roomlist"));
      page.password = page.dialog->findChild<QLineEdit*>(QStringLiteral("Edit_InputPass"));
      page.enter = page.dialog->findChild<QPushButton*>(QStringLiteral("Button8"));
      page.refusal = page.dialog->findChild<QLabel*>(QStringLiteral("RefusalLine"));
      for (QPushButton* button : page.dialog->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text() == QStringLiteral("やめる")) {
          page.cancel = button;
        }
      }
    }
    return page;
  }
  bool Complete() const {
    return grid != nullptr && password != nullptr && enter != nullptr && cancel != nullptr &&
           refusal != nullptr;
  }
  // The row whose room name starts with Host's name; -1 when none.
  int RowOf(const std::string& host) const {
    for (int row = 0; row < grid->rowCount(); ++row) {
      const QTableWidgetItem* item = grid->item(row, 0);
      if (item != nullptr && item->text().startsWith(QString::fromStdString(host + " "))) {
        return row;
      }
    }
    return -1;
  }
  std::string SelectedHost() const {
    const QList<QTableWidgetItem*> items = grid->selectedItems();
    return items.isEmpty() ? "" : items.front()->text().section(' ', 0, 0).toStdString();
  }
  void Click(int row) const {
    const QRect cell = grid->visualItemRect(grid->item(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  }
};

// The room page follows the lobby while it is open: a room made meanwhile appears and the room
// the player chose stays chosen with its password; a room that closes meanwhile takes its row
// with it and leaves nothing selected, so "入室" asks for a room; the room that came is entered.
TEST_F(LobbyWindows, TheRoomPageFollowsTheLobbyWhileItIsOpen) {
  qxlobby::testing::TLobbyProcess service;
  ASSERT_GT(service.Port(), 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(service.Port());
  TWindowedRoute route(base);
  route.glb.Net.ConnectionChoice.store(ckLobby);
  ASSERT_TRUE(route.events.Serve(TReservedEvent::kLobbyWin));
  TLobbyHost akane(base, "akane", 11);
  TLobbyHost pierre(base, "pierre", 12);
  TLobbyHost mika(base, "mika", 13);
  ASSERT_TRUE(route.desk.Client().Login());
  ASSERT_TRUE(akane.client.Login());
  ASSERT_TRUE(pierre.client.Login());
  ASSERT_TRUE(mika.client.Login());
  akane.client.RequestRoomMake(kRoomOfTwo, kRoomPassword);
  pierre.client.RequestRoomMake(kRoomOfTwo, "");
  ASSERT_TRUE(WaitFor([&] { return akane.client.Idle() && pierre.client.Idle(); }));
  route.desk.Client().RequestCheck();
  ASSERT_TRUE(WaitFor([&] { return route.desk.Client().RoomCount() == 2; }));

  bool driven = false;
  QTimer::singleShot(0, [&] {
    const TRoomPage page = TRoomPage::Open();
    const auto drive = [&] {
      ASSERT_TRUE(page.Complete());
      ASSERT_EQ(page.grid->rowCount(), 2);
      ASSERT_GE(page.RowOf("akane"), 0);
      page.Click(page.RowOf("akane"));
      ASSERT_EQ(page.SelectedHost(), "akane");
      ASSERT_TRUE(page.password->isEnabled()) << "a locked room takes a password";
      QTest::keyClicks(page.password, QString::fromStdString(kRoomPassword));

      // A room made while the page is open shows within some of the page's ticks.
      mika.client.RequestRoomMake(kRoomOfTwo, "");
      ASSERT_TRUE(WaitFor([&] { return mika.client.Idle(); }));
      route.desk.Client().RequestCheck();
      ASSERT_TRUE(WaitFor([&] { return page.RowOf("mika") >= 0; }));
      EXPECT_EQ(page.grid->rowCount(), 3);
      EXPECT_EQ(page.SelectedHost(), "akane") << "the chosen room stays chosen";
      EXPECT_EQ(page.password->text().toStdString(), kRoomPassword);
      page.grid->scrollToTop();
      Shoot(page.dialog, "page_room_refreshed.png", kRoomUiShots);

      // The chosen room closes: its row goes and nothing is left selected.
      akane.client.RequestRoomClose();
      ASSERT_TRUE(WaitFor([&] { return akane.client.Idle(); }));
      route.desk.Client().RequestCheck();
      ASSERT_TRUE(WaitFor([&] { return page.RowOf("akane") < 0; }));
      EXPECT_EQ(page.grid->rowCount(), 2);
      EXPECT_EQ(page.SelectedHost(), "") << "no other room takes the closed one's place";
      EXPECT_FALSE(page.password->isEnabled());
      EXPECT_TRUE(page.password->text().isEmpty());
      QTest::mouseClick(page.enter, Qt::LeftButton);
      EXPECT_TRUE(page.refusal->isVisible());
      EXPECT_EQ(page.refusal->text().toStdString(), "入室する部屋を選択して下さい");
      EXPECT_TRUE(page.dialog->isVisible()) << "the page waits for a room";
      Shoot(page.dialog, "page_room_closed.png", kRoomUiShots);

      // The room that came while the page was open is the one entered.
      page.Click(page.RowOf("mika"));
      ASSERT_EQ(page.SelectedHost(), "mika");
      QTest::mouseClick(page.enter, Qt::LeftButton);
      driven = true;
    };
    drive();
    if (QWidget* left = QApplication::activeModalWidget(); left != nullptr && !driven) {
      left->close();
    }
  });
  ASSERT_TRUE(route.events.Serve(TReservedEvent::kRoomSelectDlg));
  ASSERT_TRUE(driven);
  const TLobbyAPlayer lobby = route.desk.Client().Lobby();
  std::string mika_id;
  for (int32_t i = 0; i < lobby.PlayerCount; ++i) {
    if (lobby.Players[static_cast<size_t>(i)].Name == "mika") {
      mika_id = lobby.Players[static_cast<size_t>(i)].Id;
    }
  }
  ASSERT_FALSE(mika_id.empty());
  EXPECT_EQ(FieldText(route.glb.Net.Request.RoomId), mika_id);
  EXPECT_EQ(route.glb.Net.Request.Create.load(), 0);
  EXPECT_EQ(route.glb.Net.NetEvents.RequestBusy.load(), 1);
  route.desk.Client().Logout();
}

// The main window's frames as the window thread draws them while a page is open, about sixty
// a second, each a picture of its own shade; counted.
class TFrameDrawer {
 public:
  static constexpr int kFrameMs = 16;

  explicit TFrameDrawer(platform::GameWindow& main) : main_(main), pixels_(kWidth * kHeight) {
    main_.SetClientSize(kWidth, kHeight);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Draw(); });
    timer_.start(kFrameMs);
  }
  int32_t Frames() const { return frames_; }

 private:
  static constexpr int kWidth = 512;
  static constexpr int kHeight = 240;
  static constexpr uint32_t kShadeStep = 0x080808;
  static constexpr int32_t kShades = 32;

  void Draw() {
    std::fill(pixels_.begin(), pixels_.end(),
              kShadeStep * static_cast<uint32_t>(frames_ % kShades));
    const platform::FrameRect whole{0, 0, kWidth, kHeight};
    main_.Present(pixels_.data(), kWidth, kHeight, kWidth, {&whole, 1});
    ++frames_;
  }

  platform::GameWindow& main_;
  std::vector<uint32_t> pixels_;
  QTimer timer_;
  int32_t frames_ = 0;
};

// The room page's entry is asked of the lobby while the windows go on: the main window keeps
// drawing frames and the page shows that it waits. A lobby that answers lets the player in and
// the room visit starts; a lobby stopped just before the entry ends it with the page's note
// that the lobby did not answer once the request's time-out ended, the lobby log saying so too;
// whether the page stays or is closed while the entry waits, the lobby, going on, lists the
// player outside the room, although it takes the entry it held.
TEST_F(LobbyWindows, ARoomEntryLetsTheWindowsGoOnWhileTheLobbyAnswers) {
  enum class TLobbyAct { kAnswering, kStopped, kStoppedAndClosed };
  struct TCase {
    const char* name;
    TLobbyAct lobby;
  };
  const std::string kWaitingNote = "ロビーに入室を問い合わせています";
  const std::string kNoAnswer = "ロビーサーバーから応答がありませんでした";
  for (const TCase& c :
       {TCase{"answering", TLobbyAct::kAnswering}, TCase{"stopped", TLobbyAct::kStopped},
        TCase{"stopped_and_closed", TLobbyAct::kStoppedAndClosed}}) {
    SCOPED_TRACE(c.name);
    const bool stopped = c.lobby != TLobbyAct::kAnswering;
    qxlobby::testing::TLobbyProcess service;  // each case a lobby of its own
    ASSERT_GT(service.Port(), 0);
    const pid_t service_pid = service.Pid();
    ASSERT_GT(service_pid, 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(service.Port());
    TWindowedRoute route(base);
    TLobbyHost akane(base, "akane", 11);
    ASSERT_NO_FATAL_FAILURE(ListAkanesRoom(route, akane, kRoomPassword));

    TFrameDrawer drawer(route.main);
    bool driven = false;
    bool waiting_shown = false;
    int32_t frames_waiting = 0;
    std::string note;
    QTimer::singleShot(0, [&] {
      const TRoomPage page = TRoomPage::Open();
      ASSERT_TRUE(page.Complete());
      ASSERT_GE(page.RowOf("akane"), 0);
      page.Click(page.RowOf("akane"));
      QTest::keyClicks(page.password, QString::fromStdString(kRoomPassword));
      if (stopped) {
        ASSERT_EQ(::kill(service_pid, SIGSTOP), 0);
      }
      const int32_t at_click = drawer.Frames();
      QTest::mouseClick(page.enter, Qt::LeftButton);
      waiting_shown = page.dialog->isVisible() && !page.enter->isEnabled() &&
                      page.refusal->isVisible() &&
                      page.refusal->text().toStdString() == kWaitingNote;
      if (c.lobby == TLobbyAct::kStoppedAndClosed) {
        QTest::mouseClick(page.cancel, Qt::LeftButton);
      }
      if (c.lobby == TLobbyAct::kStopped) {
        Shoot(page.dialog, "page_room_entering.png", kRoomUiShots);
      }
      // The frames until the page closed or took a choice again.
      const auto ended = [&] { return !page.dialog->isVisible() || page.enter->isEnabled(); };
      while (!ended() && drawer.Frames() - at_click < kMinuteOfFrames) {
        QTest::qWait(TFrameDrawer::kFrameMs);
      }
      frames_waiting = drawer.Frames() - at_click;
      driven = true;
      if (page.dialog->isVisible()) {
        note = page.refusal->text().toStdString();
        Shoot(page.dialog, "page_room_entry_timed_out.png", kRoomUiShots);
        page.dialog->close();
      }
    });
    ASSERT_TRUE(route.events.Serve(TReservedEvent::kRoomSelectDlg));
    ::kill(service_pid, SIGCONT);
    ASSERT_TRUE(driven);
    const bool visit_started = route.glb.Net.NetEvents.RequestBusy.load() == 1;
    switch (c.lobby) {
      case TLobbyAct::kAnswering:
        EXPECT_TRUE(visit_started) << "let in, the room visit starts";
        EXPECT_EQ(FieldText(route.glb.Net.Request.RoomId), akane.client.Lobby().Ids.OwnId);
        break;
      case TLobbyAct::kStopped:
        EXPECT_TRUE(waiting_shown) << "the page says it waits";
        EXPECT_GT(frames_waiting, kFramesGoingOn) << "frames while the entry waited";
        EXPECT_EQ(note, kNoAnswer);
        EXPECT_FALSE(visit_started);
        EXPECT_TRUE(
            WaitFor([&] { return HasLine(route.desk.Window().LogLines(), "▼" + kNoAnswer); }));
        [[fallthrough]];
      case TLobbyAct::kStoppedAndClosed: {
        EXPECT_TRUE(waiting_shown);
        EXPECT_FALSE(visit_started);
        // The lobby, going on, takes the entry it held, then hears it withdrawn.
        ASSERT_TRUE(WaitFor([&] {
          return route.desk.Client().Idle() && route.desk.Client().PendingWithdrawals() == 0;
        }));
        akane.client.RequestCheck();
        ASSERT_TRUE(WaitFor([&] { return akane.client.Idle(); }));
        const TLobbyAPlayer seen = akane.client.Lobby();
        int32_t viewer_status = lsLoggedOut;
        for (int32_t i = 0; i < seen.PlayerCount; ++i) {
          if (seen.Players[static_cast<size_t>(i)].Name == "viewer") {
            viewer_status = seen.Players[static_cast<size_t>(i)].Status;
          }
        }
        EXPECT_EQ(viewer_status, lsInLobby) << "listed in the lobby, not in akane's room";
        break;
      }
    }
    route.desk.Client().Logout();
  }
}

// Waits as the game's frames do, each turn one frame of the room's windows, until `done` holds;
// only a hang (a peer that never answers) ends the wait otherwise.
bool FramesUntil(TWindowedRoute& route, const std::function<bool()>& done) {
  constexpr int kHangGuardFrames = 20'000;
  for (int i = 0; i < kHangGuardFrames; ++i) {
    route.net.DrainHostRecords();  // the frame loop takes the guests' records on the host
    route.net.PollClient();        // and reads a guest's connection to the host
    route.events.Frame();
    QApplication::processEvents(QEventLoop::AllEvents, 2);
    if (done()) {
      return true;
    }
    QThread::msleep(2);
  }
  return done();
}

// The host's room window lists a guest once its record has come, and after the guest has gone
// and the room is closed (the disconnect screen's room close) only the host is listed again.
TEST_F(LobbyWindows, TheRoomListsAGuestByItsRecordAndNotAfterTheRoomClosed) {
  TWindowedRoute route("");
  TOnlineSessionDispatcher dispatcher(route.net, route.host, route.glue, {});
  dispatcher.SetLobby(&route.events);
  route.glb.Net.ConnectionChoice.store(ckLobby);
  ASSERT_TRUE(route.events.Serve(TReservedEvent::kLobbyWin));
  route.glb.Records.OwnRecord = ShowcaseRecord("あかね", 11);
  route.glb.Records.MemberRecords[0] = route.glb.Records.OwnRecord;  // as the room's menu does
  ASSERT_EQ(route.net.MakeRoom(0, kMembers, "akane"), mrMade);
  platform::RoomWindow& room = route.windows.Room();
  const std::vector<std::string> host_only = {"あかね"};
  ASSERT_TRUE(FramesUntil(route, [&] { return room.MemberNames() == host_only; }));

  auto guest = std::make_unique<test::TPeerProcess>(
      QX_NETPEER,
      std::vector<std::string>{"--join", "127.0.0.1:" + std::to_string(route.net.RoomPort()),
                               "--name", "yuki"});
  ASSERT_TRUE(guest->WaitForPrefix("slot 1").has_value());
  guest->Command("record ゆうき");
  const std::vector<std::string> both = {"あかね", "ゆうき"};
  EXPECT_TRUE(FramesUntil(route, [&] { return room.MemberNames() == both; }))
      << "the guest's record came after the guest: "
      << ::testing::PrintToString(room.MemberNames());
  for (const int page : {0, 1}) {
    room.ShowPage(page);
    Shoot(room.Window(), "room_guest_listed_" + std::to_string(page) + ".png", kRoomUiShots);
  }

  // The guest closes its connection; never started, it leaves the room alone.
  guest.reset();
  ASSERT_TRUE(FramesUntil(route, [&] { return route.net.MemberCount() == 1; }));
  EXPECT_EQ(route.glb.Net.NetEvents.CutFlag.load(), 0);
  // The host leaves by the disconnect screen's events: the room's end, then its close.
  route.glue.EndNetSession();
  FramesUntil(route, [] { return true; });
  dispatcher.Serve(TReservedEvent::kRoomClose);
  EXPECT_TRUE(FramesUntil(route, [&] { return room.MemberNames() == host_only; }))
      << "the departed guest stays listed: " << ::testing::PrintToString(room.MemberNames());
  EXPECT_EQ(room.MemberTabsShown(), (std::vector<bool>{true, false, false, false}));
  for (const int page : {0, 1}) {
    room.ShowPage(page);
    Shoot(room.Window(), "room_after_close_" + std::to_string(page) + ".png", kRoomUiShots);
  }
}

// A guest's room window before the host's record has come: the host's tab, list entry and chat
// lines show the name the member list gives, never the guest's own; the host's record, once it
// came, shows in its place.
TEST_F(LobbyWindows, AGuestShowsTheHostByTheMemberListUntilTheHostsRecordComes) {
  TWindowedRoute route("");
  route.glb.Net.ConnectionChoice.store(ckDirect);
  ASSERT_TRUE(route.events.Serve(TReservedEvent::kDirWin));
  route.glb.Records.OwnRecord = ShowcaseRecord("ゆうき", 12);
  route.glb.ResetMemberRecords();  // the own record in the host's slot, as offline
  test::TPeerProcess host(QX_NETPEER, {"--host", "0", "--name", "akane"});
  const std::optional<std::string> made = host.WaitForPrefix("made ");
  ASSERT_TRUE(made.has_value());
  const std::string port = made->substr(made->find(" port ") + std::string(" port ").size());
  ASSERT_EQ(route.net.JoinRoom("127.0.0.1:" + port, 0, "yuki"), jrJoined);
  constexpr int32_t kGuestSlot = 1;
  ASSERT_TRUE(FramesUntil(route, [&] { return route.net.OwnSlot() == kGuestSlot; }));
  // As the room's mode select does once the guest is in.
  route.glb.Records.MemberRecords[kGuestSlot] = route.glb.Records.OwnRecord;
  platform::RoomWindow& room = route.windows.Room();
  const std::vector<std::string> listed = {"akane", "ゆうき"};
  EXPECT_TRUE(FramesUntil(route, [&] { return room.MemberNames() == listed; }))
      << ::testing::PrintToString(room.MemberNames());
  EXPECT_EQ(room.MemberTabNames()[0], "akane");
  EXPECT_EQ(room.MemberTabNames()[kGuestSlot], "ゆうき");
  EXPECT_EQ(room.MemberTabsShown(), (std::vector<bool>{true, true, false, false}));
  room.ShowMemberTab(0);
  Shoot(room.Window(), "room_guest_before_host_record.png", kRoomUiShots);
  host.Command("chat yoroshiku");
  const std::string host_says = "akane　「yoroshiku";
  EXPECT_TRUE(FramesUntil(route, [&] { return HasLine(room.LogLines(), host_says); }))
      << "the host's chat line under the host's name: "
      << ::testing::PrintToString(room.LogLines());

  host.Command("record あかね");
  const std::vector<std::string> with_record = {"あかね", "ゆうき"};
  EXPECT_TRUE(FramesUntil(route, [&] { return room.MemberNames() == with_record; }))
      << ::testing::PrintToString(room.MemberNames());
  EXPECT_EQ(room.MemberTabNames()[0], "あかね");
  room.ShowMemberTab(0);
  Shoot(room.Window(), "room_guest_with_host_record.png", kRoomUiShots);
  route.net.Disconnect();
}

// The room window's direct-connection panel: shown with the addresses for a direct host (the
// local one at least, the world's too when a lobby is set), hidden in the lobby's rooms.
TEST_F(LobbyWindows, TheDirectPanelShowsTheAddressesForADirectRoomOnly) {
  qxlobby::testing::TLobbyProcess service;
  ASSERT_GT(service.Port(), 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(service.Port());
  const std::string kLoopback = "127.0.0.1";  // the world's address as the service sees us
  const pid_t service_pid = service.Pid();
  ASSERT_GT(service_pid, 0);
  struct TCase {
    const char* name;
    std::string lobby_url;
    std::string global_ip;  // shown for the direct host
    bool stopped;           // the lobby's process is stopped: its checks time out
  };
  const std::vector<TCase> cases = {
      {"no_lobby", "", "", false},
      {"with_lobby", base, kLoopback, false},
      {"stopped_lobby", base, "", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stopped) {
      ASSERT_EQ(::kill(service_pid, SIGSTOP), 0);
    }
    TWindowedRoute route(c.lobby_url);
    platform::RoomWindow& room = route.windows.Room();
    QWidget* panel = room.DirectPanel();
    const auto* local = panel->findChild<QLineEdit*>(QStringLiteral("Edit_LocalIP"));
    const auto* global = panel->findChild<QLineEdit*>(QStringLiteral("Edit_GlobalIP"));
    ASSERT_NE(local, nullptr);
    ASSERT_NE(global, nullptr);

    route.glb.Net.ConnectionChoice.store(ckDirect);
    ASSERT_TRUE(route.events.Serve(TReservedEvent::kDirWin));
    ASSERT_EQ(route.net.MakeRoom(0, kMembers, "host"), mrMade);
    route.events.RoomMade();
    // The checks run beside the frames: with a stopped lobby, many frames until they end.
    const auto shown = [&] {
      return !panel->isHidden() && local->text().toStdString() == TWebChecks::GetLocalIP() &&
             global->text().toStdString() == c.global_ip;
    };
    const int32_t frames = RunFrames(route, shown, kMinuteOfFrames);
    if (c.stopped) {
      ::kill(service_pid, SIGCONT);
      EXPECT_GT(frames, kFramesGoingOn) << "frames while the checks waited";
    }
    EXPECT_TRUE(shown()) << local->text().toStdString() << " / " << global->text().toStdString();
    room.ShowPage(0);  // the messages page, where the panel is
    Shoot(room.Window(), std::string("room_direct_") + c.name + ".png", kRoomUiShots);
    route.net.Disconnect();

    route.glb.Net.ConnectionChoice.store(ckLobby);
    ASSERT_TRUE(route.events.Serve(TReservedEvent::kLobbyWin));
    EXPECT_TRUE(WaitFor([&] { return room.Window()->isVisible() && panel->isHidden(); }));
    room.ShowPage(0);
    Shoot(room.Window(), std::string("room_lobby_") + c.name + ".png", kRoomUiShots);
  }
}

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  return qxtest::RunOnOwnXServer<QApplication>(argc, argv);
}
