// The lobby route end to end: the real lobby service in a process of its own
// and headless game peers (two, and four), each the whole game in its own process, on
// 127.0.0.1. All log in (each checks a room port of its own), the host says a
// line in the chat and makes a locked room by the room-create page, the first guest
// sees the room locked, is refused with a wrong password and kept on the
// room-select page, enters with the right one, the others follow one by one, and all walk
// into the match; then all leave the room and go back to the title, which logs them out; the
// same with guests who come long after the ones before them run the exchange.
// The host's own check of a join's password digest, refusing what the service took. A lobby
// named by the any-address. The room log's address advice, for a direct room only. A lobby
// that does not answer: the login fails and the title comes back; one that stops answering
// during the login: the frames go on meanwhile; a host that stops answering during a join: the
// same. A room port taken on this machine: the room log says so. A lobby restarted in the match.
// A login and a room entry the game gave up on while the lobby was stopped: once it runs again,
// neither is what another player sees.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lobby_state.h"
#include "online/transport/net_msg.h"
#include "server/support/lobby_from.h"
#include "server/support/lobby_process.h"
#include "server/support/room_port.h"
#include "support/fresh_folder.h"
#include "support/peer_log.h"
#include "support/peer_process.h"

namespace qx {
namespace {

using qxlobby::testing::BindsAnywhere;
using qxlobby::testing::FreeRoomPort;

constexpr char kLock[] = "kagi77";
constexpr char kWrongPass[] = "akanai";
constexpr char kChat[] = "hello-lobby";
constexpr char kLeaveAfterFrames[] = "120";  // frames into the match before all leave
constexpr size_t kPlayedFrames = 20;         // frames of the match host and guest logged at least
constexpr size_t kFirstSeed = 11;            // peer i plays with seed kFirstSeed + i
constexpr char kInRoomScene[] = "scene 12";  // the room's mode select: the host listed us
constexpr char kMenuScene[] = "scene 17";    // the connection menu
constexpr char kDisconnectScene[] = "scene 18";  // the disconnect screen
// The room log's lines of a guest the host refused, and of one whose host left.
constexpr char kRefusedLine[] =
    "room ホストに入室を断られました"
    "（パスワードが違うか、部屋が満員になったか、入口が混み合っていました）";
constexpr char kHostLeftLine[] = "room ほすとさった";
constexpr char kFramesSaid[] = "60";  // a host's "frames F" line every second of frames
constexpr char kFramesLine[] = "frames ";
// Frames between a guest's record at the host and the next guest's start: well past the
// 240-frame rounds in which the host sends the exchange's start again to guests it has not
// heard from, so the next guest finds none of them under way.
constexpr int64_t kFramesApart = 600;

std::filesystem::path FreshFolder(const std::string& name) {
  return test::FreshFolder("qxpeer_lobby", name);
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string LoopbackUrl(const qxlobby::testing::TLobbyProcess& lobby) {
  return "http://127.0.0.1:" + std::to_string(lobby.Port());
}

bool HasPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// A line that may come before or after the one last waited for: the lobby worker answers
// beside the frames, so a chat line sent first can be shown after the room is made.
bool ShownOrComes(test::TPeerProcess& peer, const std::string& prefix) {
  return HasPrefix(peer.Seen(), prefix) || peer.WaitForPrefix(prefix).has_value();
}

// Waits for the peer back at the title after its failed login: "login failed", its last line.
void ExpectBackAtTheTitleAfterAFailedLogin(test::TPeerProcess& peer) {
  const std::optional<std::string> end =
      peer.WaitFor([](const std::string& l) { return l == "login failed" || l == "no match"; });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, "login failed");
}

// Waits for the peer's line "done" (it ends by itself once logged out at the title).
void ExpectEndsLoggedOut(test::TPeerProcess& peer, const std::string& who) {
  const std::optional<std::string> done = peer.WaitFor([](const std::string& l) {
    return l == "done" || l == "no match" || l == "still logged in" || l == "error";
  });
  ASSERT_TRUE(done.has_value()) << who << " never ended";
  EXPECT_EQ(*done, "done") << who;
  EXPECT_TRUE(Has(peer.Seen(), "scene 2")) << who << " never reached the match";
  EXPECT_TRUE(Has(peer.Seen(), "logged out")) << who;
  EXPECT_EQ(peer.Finish(), 0) << who;
}

// The peers of one lobby: each a process of its own, in a folder of its own, with a room port
// of its own (the host's is its rooms' port too). Peer 0 is the host.
class TLobbyParty {
 public:
  explicit TLobbyParty(std::string url) : url_(std::move(url)) {}
  ~TLobbyParty() {
    std::error_code ec;
    for (TPeer& peer : peers_) {
      peer.Process.reset();  // ends the peer before its folder goes
      std::filesystem::remove_all(peer.Dir, ec);
    }
  }
  TLobbyParty(const TLobbyParty&) = delete;
  TLobbyParty& operator=(const TLobbyParty&) = delete;

  // Starts the host (the first peer) or a guest of the host's rooms, named `name`, with
  // `extra` options; null when no room port was free.
  test::TPeerProcess* Start(const std::string& name, std::vector<std::string> extra) {
    std::vector<uint16_t> taken;
    for (const TPeer& peer : peers_) {
      taken.push_back(peer.Port);
    }
    const uint16_t port = FreeRoomPort(taken);
    if (port == 0) {
      return nullptr;
    }
    const bool host = peers_.empty();
    const std::filesystem::path dir = FreshFolder(name);
    std::vector<std::string> args = {"--dir",
                                     dir.string(),
                                     "--lobby",
                                     url_,
                                     host ? "--host" : "--lobby-guest",
                                     std::to_string(port),
                                     "--name",
                                     name,
                                     "--seed",
                                     std::to_string(kFirstSeed + peers_.size()),
                                     "--stdin-quit",
                                     "--log",
                                     (dir / kFramesLog).string()};
    if (!host) {
      args.insert(args.end(), {"--room-port", std::to_string(peers_.front().Port)});
    } else {
      args.emplace_back("--room-lines");  // the port checks' verdicts, when no room comes
    }
    args.insert(args.end(), extra.begin(), extra.end());
    peers_.push_back({dir, port, std::make_unique<test::TPeerProcess>(QX_GAMEPEER, args)});
    return peers_.back().Process.get();
  }

  size_t Size() const { return peers_.size(); }
  test::TPeerProcess& Peer(size_t i) { return *peers_[i].Process; }
  test::TPeerLog Frames(size_t i) const { return test::ReadPeerLog(peers_[i].Dir / kFramesLog); }

 private:
  static constexpr char kFramesLog[] = "frames.log";
  struct TPeer {
    std::filesystem::path Dir;
    uint16_t Port = 0;
    std::unique_ptr<test::TPeerProcess> Process;
  };
  std::string url_;
  std::vector<TPeer> peers_;
};

// Waits until the host (with --room-lines and --say-frames) has run `frames` frames after
// guest `slot`'s player record reached it, which the guest sends once its exchange runs.
void WaitForHostFramesAfterRecord(test::TPeerProcess& host, int slot, int64_t frames) {
  const std::string record =
      "room なんかきた:" + std::to_string(nmRecord) + " ID:" + std::to_string(slot) + " ";
  ASSERT_TRUE(host.WaitForPrefix(record).has_value()) << "guest " << slot << "'s record";
  const std::optional<std::string> from = host.WaitForPrefix(kFramesLine);
  ASSERT_TRUE(from.has_value());
  const int64_t until = test::NumberAfter(*from, "frames") + frames;
  ASSERT_TRUE(host.WaitFor([&](const std::string& l) {
    return l.rfind(kFramesLine, 0) == 0 && test::NumberAfter(l, "frames") >= until;
  }));
}

// No password in the service's log or in any peer's lines.
void ExpectNoPasswordShown(const qxlobby::testing::TLobbyProcess& lobby, TLobbyParty& party) {
  const std::string log = lobby.Log();
  for (const char* pass : {kLock, kWrongPass}) {
    EXPECT_EQ(log.find(pass), std::string::npos) << "a password in the service's log";
    for (size_t i = 0; i < party.Size(); ++i) {
      for (const std::string& line : party.Peer(i).Seen()) {
        EXPECT_EQ(line.find(pass), std::string::npos) << "a password shown: " << line;
      }
    }
  }
}

// The host says a line in the chat and makes a locked room for itself and `guests` by the
// room-create page; the guests come in one by one, as players do, the first refused by the
// service with a wrong password (and kept on the room-select page) before it enters with the
// right one. All walk into the match, F frames in leave the room, go back to the title and
// so log out; the frames every guest played are the host's. With `frames_apart`, each guest
// but the first comes that many of the host's frames after the one before it has its player
// record at the host (and so runs the exchange), as a player who joins later does.
void MeetInALockedRoomThroughTheLobbyAndLogOut(int guests, int64_t frames_apart = 0) {
  qxlobby::testing::TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started());
  TLobbyParty party(LoopbackUrl(lobby));
  const std::string members = std::to_string(guests + 1);
  std::vector<std::string> host_options = {
      "--chat", kChat,       "--lock", kLock,           "--room-max",
      members,  "--members", members,  "--leave-after", kLeaveAfterFrames};
  if (frames_apart > 0) {
    host_options.insert(host_options.end(), {"--room-lines", "--say-frames", kFramesSaid});
  }
  test::TPeerProcess* host = party.Start("hosty", host_options);
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->WaitForPrefix("room port ").has_value())
      << "the host never made its room: " << ::testing::PrintToString(host->Seen());
  EXPECT_TRUE(Has(host->Seen(), "logged in"));
  EXPECT_TRUE(ShownOrComes(*host, "lobby hosty >> " + std::string(kChat)))
      << "the own chat line is shown as sent";

  for (int g = 1; g <= guests; ++g) {
    std::vector<std::string> options = {"--pass", kLock, "--leave-after", kLeaveAfterFrames};
    if (g == 1) {
      options.insert(options.begin(), {"--pass", kWrongPass});
    }
    const std::string who = "guest " + std::to_string(g);
    test::TPeerProcess* guest = party.Start("guest" + std::to_string(g), options);
    ASSERT_NE(guest, nullptr) << who;
    if (g == 1) {
      // The room the lobby lists is shown locked, and the wrong password keeps the page open.
      ASSERT_TRUE(guest->WaitForPrefix("note ").has_value()) << "the refusal shown on the page";
    }
    // One join at a time: the next guest starts once this one is in the room.
    const std::optional<std::string> came = guest->WaitFor(
        [](const std::string& l) { return l == kInRoomScene || l == kDisconnectScene; });
    ASSERT_TRUE(came.has_value()) << who << " never came into the room";
    ASSERT_EQ(*came, kInRoomScene) << who << " was sent out of the room";
    EXPECT_TRUE(Has(guest->Seen(), "rooms 1 lock 鍵")) << who << ": the locked room, its lock";
    EXPECT_TRUE(HasPrefix(guest->Seen(), "lobby hosty > " + std::string(kChat)))
        << who << ": the host's chat line";
    if (frames_apart > 0 && g < guests) {
      WaitForHostFramesAfterRecord(*host, g, frames_apart);
    }
  }

  for (size_t i = party.Size(); i-- > 0;) {
    ExpectEndsLoggedOut(party.Peer(i), i == 0 ? "the host" : "guest " + std::to_string(i));
  }
  // Each guest's lobby log tells of its entry once: the room page's, not again on arrival.
  constexpr std::string_view kEntered = " 部屋に入室しました";
  for (size_t i = 1; i < party.Size(); ++i) {
    const std::vector<std::string> seen = party.Peer(i).Seen();
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [&](const std::string& l) {
                              return l.rfind("lobby ", 0) == 0 && l.ends_with(kEntered);
                            }),
              1)
        << "guest " << i;
  }

  // The match they played was one match, frame by frame, with no resynchronisation, unless a
  // loaded machine stalled a peer past its members' input delay.
  bool late = false;
  for (size_t i = 0; i < party.Size(); ++i) {
    late = late || test::LateInputs(party.Peer(i).Seen()) > 0;
  }
  const test::TPeerLog host_frames = party.Frames(0);
  for (size_t i = 1; i < party.Size(); ++i) {
    const test::TPeerLog guest_frames = party.Frames(i);
    EXPECT_GE(test::CommonFrames(host_frames, guest_frames), kPlayedFrames) << "guest " << i;
    EXPECT_TRUE(late || test::DifferingFrames(host_frames, guest_frames, 0, INT64_MAX).empty())
        << "guest " << i;
  }
  for (size_t i = 0; i < party.Size() && !late; ++i) {
    EXPECT_FALSE(HasPrefix(party.Peer(i).Seen(), "resync ")) << "a resynchronisation, peer " << i;
  }

  const std::string log = lobby.Log();
  EXPECT_NE(log.find("rmmake"), std::string::npos) << log;
  EXPECT_NE(log.find("err=4"), std::string::npos) << "the service refused the wrong password";
  ExpectNoPasswordShown(lobby, party);
}

TEST(LobbySessionPeers, TwoPeersMeetInALockedRoomThroughTheLobbyAndLogOut) {
  MeetInALockedRoomThroughTheLobbyAndLogOut(1);
}

TEST(LobbySessionPeers, FourPeersMeetInALockedRoomThroughTheLobbyAndLogOut) {
  MeetInALockedRoomThroughTheLobbyAndLogOut(3);
}

// A guest who comes long after the others run the exchange still gets into the room and plays.
TEST(LobbySessionPeers, AGuestWhoComesLongAfterTheOthersAreInStepStillGetsIn) {
  MeetInALockedRoomThroughTheLobbyAndLogOut(2, kFramesApart);
}

// The service and the host each check the password on their own: a guest whose join carries
// another password in its digest than the one it gave the service is taken by the service but
// refused by the host; it stays at the connection menu, whose room log says the host refused
// it (never that the host left, nor through the disconnect screen), and the room still takes
// a guest with the right password.
TEST(LobbySessionPeers, TheHostRefusesAJoinWhoseDigestIsNotOfTheRoomsPassword) {
  qxlobby::testing::TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started());
  TLobbyParty party(LoopbackUrl(lobby));
  test::TPeerProcess* host = party.Start("hosty", {"--lock", kLock});
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->WaitForPrefix("room port ").has_value())
      << "the host never made its room: " << ::testing::PrintToString(host->Seen());

  test::TPeerProcess* refused =
      party.Start("sneaky", {"--pass", kLock, "--digest-pass", kWrongPass, "--room-lines"});
  ASSERT_NE(refused, nullptr);
  ASSERT_TRUE(refused->WaitForPrefix("join failed after").has_value()) << "the join's failure";
  EXPECT_TRUE(ShownOrComes(*refused, kRefusedLine)) << "the room log says the host refused it";
  EXPECT_FALSE(HasPrefix(refused->Seen(), kHostLeftLine)) << "no host left a room never entered";
  EXPECT_FALSE(Has(refused->Seen(), kDisconnectScene)) << "no room was cut";
  const auto last_scene =
      std::find_if(refused->Seen().rbegin(), refused->Seen().rend(),
                   [](const std::string& l) { return l.rfind("scene ", 0) == 0; });
  ASSERT_NE(last_scene, refused->Seen().rend());
  EXPECT_EQ(*last_scene, kMenuScene) << "still at the connection menu";
  EXPECT_FALSE(HasPrefix(refused->Seen(), "note ")) << "the page, and the service, took it";
  EXPECT_FALSE(Has(refused->Seen(), kInRoomScene)) << "no member list came";
  const std::string log = lobby.Log();
  EXPECT_NE(log.find("rmin"), std::string::npos) << log;
  EXPECT_EQ(log.find("err=4"), std::string::npos) << "the service took the password: " << log;
  EXPECT_EQ(refused->Finish(), 0);

  test::TPeerProcess* welcome = party.Start("guesty", {"--pass", kLock});
  ASSERT_NE(welcome, nullptr);
  EXPECT_TRUE(welcome->WaitFor([](const std::string& l) { return l == kInRoomScene; }))
      << "the room still takes a guest with the right password";
  ExpectNoPasswordShown(lobby, party);
}

// A lobby named by the any-address, as qxlobby prints it when it listens on every interface:
// the system reaches it over loopback, the service's port-check probe comes from 127.0.0.1,
// and the host still finds its ports open and makes its room.
TEST(LobbySessionPeers, ALobbyNamedByTheAnyAddressStillLetsTheHostMakeItsRoom) {
  qxlobby::testing::TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started());
  TLobbyParty party("http://0.0.0.0:" + std::to_string(lobby.Port()));
  test::TPeerProcess* host = party.Start("hosty", {});
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->WaitForPrefix("room port ").has_value())
      << "the host never made its room: " << ::testing::PrintToString(host->Seen());
}

// The room's log tells a direct room's host which address to give the other player; a room made
// through the lobby, whose list carries the host's address, has no such advice.
TEST(LobbySessionPeers, TheAddressAdviceShowsInADirectRoomOnly) {
  const std::string kMade = "room 部屋を作成しました";
  const std::vector<std::string> kAdvice = {
      "room ローカルエリア(LAN内)対戦およびアドホック対戦の場合はローカルIPを相手に伝えてください",
      "room インターネット対戦の場合はグローバルIPを対戦相手に伝えてください"};
  qxlobby::testing::TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started());
  struct TCase {
    const char* Name;
    bool Lobby;
    bool Advice;
  };
  const TCase cases[] = {{"direct", false, true}, {"lobby", true, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLobbyParty party(LoopbackUrl(lobby));
    const std::filesystem::path dir = FreshFolder(std::string("advice_") + c.Name);
    std::unique_ptr<test::TPeerProcess> direct;
    test::TPeerProcess* host = nullptr;
    if (c.Lobby) {
      host = party.Start("hosty", {"--room-lines"});
    } else {
      direct = std::make_unique<test::TPeerProcess>(
          QX_GAMEPEER, std::vector<std::string>{"--dir", dir.string(), "--host", "0",
                                                "--room-lines", "--stdin-quit"});
      host = direct.get();
    }
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->WaitForPrefix("room port ").has_value())
        << "the host never made its room: " << ::testing::PrintToString(host->Seen());
    EXPECT_TRUE(Has(host->Seen(), kMade));
    for (const std::string& advice : kAdvice) {
      EXPECT_EQ(Has(host->Seen(), advice), c.Advice) << advice;
    }
    direct.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}

// A lobby that does not answer: the login fails at once (no wait for a time-out), the failure
// is shown, the port-check room is closed again, and any button goes back to the title.
TEST(LobbySessionPeers, ALobbyThatDoesNotAnswerFailsTheLoginAndTheTitleComesBack) {
  const uint16_t closed_port = FreeRoomPort({});  // nobody listens there
  const uint16_t check_port = FreeRoomPort({closed_port});
  ASSERT_NE(closed_port, 0);
  ASSERT_NE(check_port, 0);
  const std::filesystem::path dir = FreshFolder("alone");
  test::TPeerProcess peer(QX_GAMEPEER, {"--dir", dir.string(), "--lobby",
                                        "http://127.0.0.1:" + std::to_string(closed_port), "--host",
                                        std::to_string(check_port), "--stdin-quit"});
  ASSERT_NO_FATAL_FAILURE(ExpectBackAtTheTitleAfterAFailedLogin(peer));
  EXPECT_TRUE(Has(peer.Seen(), "lobby インターネットに接続できませんでした"));
  EXPECT_FALSE(Has(peer.Seen(), "logged in"));
  EXPECT_TRUE(BindsAnywhere(SOCK_DGRAM, check_port) && BindsAnywhere(SOCK_STREAM, check_port))
      << "the port-check room is closed again";
  EXPECT_EQ(peer.Finish(), 0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// A room port that another program on this machine listens on: the port check cannot run, so
// the room log says the port is in use here and that nothing was checked, and does not send
// the player to the router; the login itself goes on.
TEST(LobbySessionPeers, ALoginWhoseRoomPortIsTakenHereSaysSoAndGivesNoRouterAdvice) {
  qxlobby::testing::TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started());
  const uint16_t port = FreeRoomPort({});
  ASSERT_NE(port, 0);
  const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(holder, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  const std::filesystem::path dir = FreshFolder("taken");
  test::TPeerProcess peer(QX_GAMEPEER,
                          {"--dir", dir.string(), "--lobby", LoopbackUrl(lobby), "--host",
                           std::to_string(port), "--room-lines", "--stdin-quit"});
  const std::string unchecked = "room ポートの開放を確認できませんでした";
  const std::optional<std::string> said = peer.WaitFor([&](const std::string& l) {
    return l == unchecked || l.find("ルーター") != std::string::npos || l == "no match";
  });
  ASSERT_TRUE(said.has_value());
  EXPECT_EQ(*said, unchecked);
  EXPECT_TRUE(Has(peer.Seen(), "room Makeroom失敗 ErrNo:3")) << "the TCP listen failed";
  EXPECT_TRUE(Has(peer.Seen(), "room TCP" + std::to_string(port) +
                                   "番ポートはこのパソコンの他のプログラムが使用中です"));
  ASSERT_TRUE(peer.WaitFor([](const std::string& l) { return l == "logged in"; }).has_value());
  EXPECT_EQ(peer.Finish(), 0);
  ::close(holder);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Frames that show the game went on while it waited (a wait that held the frames lets none
// pass): few enough that a loaded machine makes them long before any time-out ends the wait.
constexpr int64_t kFramesGoingOn = 10;

// A lobby whose process is stopped during the login: the port checks and the login wait for
// their time-outs on the lobby worker while the game's frames go on at the connection menu;
// then the login fails with its message, and any button goes back to the title.
TEST(LobbySessionPeers, ALoginToAStoppedLobbyFailsWhileTheFramesGoOn) {
  qxlobby::testing::TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started());
  const pid_t lobby_pid = lobby.Pid();
  ASSERT_GT(lobby_pid, 0);
  const uint16_t check_port = FreeRoomPort({});
  ASSERT_NE(check_port, 0);
  ASSERT_EQ(::kill(lobby_pid, SIGSTOP), 0);
  const std::filesystem::path dir = FreshFolder("stopped");
  test::TPeerProcess peer(QX_GAMEPEER,
                          {"--dir", dir.string(), "--lobby", LoopbackUrl(lobby), "--host",
                           std::to_string(check_port), "--stdin-quit", "--room-lines"});
  const std::optional<std::string> failed = peer.WaitForPrefix("login failed after ");
  ::kill(lobby_pid, SIGCONT);
  ASSERT_TRUE(failed.has_value());
  const int64_t frames = std::stoll(failed->substr(std::string("login failed after ").size()));
  EXPECT_GE(frames, kFramesGoingOn) << "the connection menu's frames while the login waited";
  ASSERT_NO_FATAL_FAILURE(ExpectBackAtTheTitleAfterAFailedLogin(peer));
  EXPECT_TRUE(Has(peer.Seen(), "room ログインに失敗しました"));
  EXPECT_TRUE(Has(peer.Seen(), "lobby ロビーサーバーから応答がありませんでした"));
  EXPECT_FALSE(Has(peer.Seen(), "logged in"));
  EXPECT_EQ(peer.Finish(), 0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// A room whose host's process is stopped: the join's requests go unanswered for seconds while
// the joining game's frames go on at the connection menu; then the join fails with its message
// and the game is in no room.
TEST(LobbySessionPeers, AJoinToAStoppedHostFailsWhileTheFramesGoOn) {
  const std::string kNoAnswer = "room 部屋に入れませんでした ErrNo:8";
  const std::filesystem::path host_dir = FreshFolder("stopped_host");
  const std::filesystem::path guest_dir = FreshFolder("stopped_guest");
  test::TPeerProcess host(QX_GAMEPEER, {"--dir", host_dir.string(), "--host", "0", "--stdin-quit"});
  const std::optional<std::string> made = host.WaitForPrefix("room port ");
  ASSERT_TRUE(made.has_value()) << "the host never made its room";
  host.Stop();
  test::TPeerProcess guest(
      QX_GAMEPEER, {"--dir", guest_dir.string(), "--join",
                    "127.0.0.1:" + made->substr(std::string("room port ").size()), "--stdin-quit",
                    "--room-lines"});
  const std::optional<std::string> failed = guest.WaitForPrefix("join failed after ");
  ASSERT_TRUE(failed.has_value());
  const int64_t frames = std::stoll(failed->substr(std::string("join failed after ").size()));
  EXPECT_GE(frames, kFramesGoingOn) << "the connection menu's frames while the join waited";
  EXPECT_TRUE(Has(guest.Seen(), kNoAnswer));
  EXPECT_FALSE(Has(guest.Seen(), kInRoomScene));
  EXPECT_EQ(guest.Finish(), 0);
  host.Continue();
  EXPECT_EQ(host.Finish(), 0);
  std::error_code ec;
  std::filesystem::remove_all(host_dir, ec);
  std::filesystem::remove_all(guest_dir, ec);
}

// The lobby restarts, its memory lost, while two players are in the match of its room: the
// match plays on and is one match on both screens; each game hears at its next poll that the
// lobby no longer knows it, takes itself as logged out and says so once; back at the connection
// menu it logs in again, and then leaves for the title and logs out.
TEST(LobbySessionPeers, ALobbyRestartedInTheMatchLeavesItAloneAndTheGamesLogInAgain) {
  // Frames into the match before both leave: longer than a poll's interval, so that a poll
  // meets the restarted lobby while the match plays.
  constexpr char kLongMatch[] = "1200";
  const std::string kForgotten =
      "lobby ロビーからログアウトされました（もう一度ログインしてください）";
  auto lobby = std::make_unique<qxlobby::testing::TLobbyProcess>();
  ASSERT_TRUE(lobby->Started());
  const int lobby_port = lobby->Port();
  TLobbyParty party(LoopbackUrl(*lobby));
  test::TPeerProcess* host =
      party.Start("hosty", {"--room-max", "2", "--members", "2", "--leave-after", kLongMatch});
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->WaitForPrefix("room port ").has_value())
      << "the host never made its room: " << ::testing::PrintToString(host->Seen());
  test::TPeerProcess* guest = party.Start("guest1", {"--leave-after", kLongMatch});
  ASSERT_NE(guest, nullptr);
  for (size_t i = 0; i < party.Size(); ++i) {
    ASSERT_TRUE(party.Peer(i).WaitFor([](const std::string& l) { return l == "scene 2"; }))
        << "peer " << i << " never reached the match";
  }
  lobby->Stop();
  lobby.reset();
  lobby = std::make_unique<qxlobby::testing::TLobbyProcess>(
      std::vector<std::string>{"--port", std::to_string(lobby_port)});
  ASSERT_EQ(lobby->Port(), lobby_port) << "restarted where the games look for it";

  ExpectEndsLoggedOut(*guest, "the guest");
  ExpectEndsLoggedOut(*host, "the host");
  bool late = false;
  for (size_t i = 0; i < party.Size(); ++i) {
    const std::vector<std::string> seen = party.Peer(i).Seen();
    late = late || test::LateInputs(seen) > 0;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), kForgotten), 1) << "peer " << i;
    // Heard in the match, which went on to its leave.
    const auto match = std::find(seen.begin(), seen.end(), "scene 2");
    const auto heard = std::find(seen.begin(), seen.end(), kForgotten);
    const auto leave = std::find(seen.begin(), seen.end(), "leave");
    EXPECT_TRUE(match < heard && heard < leave) << "peer " << i;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "logged in"), 2)
        << "peer " << i << " logged in again at the connection menu";
    EXPECT_FALSE(HasPrefix(seen, "resync ")) << "a resynchronisation, peer " << i;
  }
  const test::TPeerLog host_frames = party.Frames(0);
  const test::TPeerLog guest_frames = party.Frames(1);
  EXPECT_GE(test::CommonFrames(host_frames, guest_frames), kPlayedFrames);
  EXPECT_TRUE(late || test::DifferingFrames(host_frames, guest_frames, 0, INT64_MAX).empty());
}

// The game's wait for a lobby that does not answer, shorter than its own 10 s.
constexpr char kShortLobbyWait[] = "2000";

// A login sent while the lobby's process is stopped: the game gives up on it and says so, and
// the lobby, let go once the game said it, then reads the login from its queue. It never holds
// the name for a ghost: the lists another player sees do not show it, and the name is free.
TEST(LobbySessionPeers, ALoginTheGameGaveUpOnNeverTakesEffect) {
  qxlobby::testing::TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started());
  const qxlobby::testing::TLobbyWatcher watcher(lobby.Port(), "127.0.0.1", "watcher");
  ASSERT_TRUE(watcher.LoggedIn());
  const uint16_t check_port = FreeRoomPort({});
  ASSERT_NE(check_port, 0);
  ASSERT_EQ(::kill(lobby.Pid(), SIGSTOP), 0);
  const std::filesystem::path dir = FreshFolder("ghost_login");
  test::TPeerProcess peer(QX_GAMEPEER, {"--dir", dir.string(), "--lobby", LoopbackUrl(lobby),
                                        "--host", std::to_string(check_port), "--name", "akane",
                                        "--lobby-timeout", kShortLobbyWait, "--stdin-quit"});
  const std::optional<std::string> failed = peer.WaitForPrefix("login failed after ");
  ::kill(lobby.Pid(), SIGCONT);
  ASSERT_TRUE(failed.has_value());
  ASSERT_NO_FATAL_FAILURE(ExpectBackAtTheTitleAfterAFailedLogin(peer));
  EXPECT_TRUE(Has(peer.Seen(), "withdrawals settled"));
  EXPECT_TRUE(Has(peer.Seen(), "lobby ロビーサーバーから応答がありませんでした"));
  EXPECT_EQ(peer.Finish(), 0);
  // The watcher's login and the game's, read from the queue once the lobby ran again.
  ASSERT_TRUE(lobby.WaitForLog([](const std::string& log) {
    return qxlobby::testing::LoggedRequests(log, "login") >= 2;
  })) << lobby.Log();
  const std::string lists = watcher.Lists();
  EXPECT_EQ(qxlobby::testing::ValueIn(lists, "lognum"), "1") << "the watcher alone\n" << lists;
  const std::string again = qxlobby::testing::AskLobbyFrom(lobby.Port(), "127.0.0.1",
                                                           {{"q", "login"}, {"qx_name", "akane"}});
  EXPECT_EQ(qxlobby::testing::ValueIn(again, "err"), "0") << "the name is free\n" << again;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// A room entry sent while the lobby's process is stopped: the room page says the lobby did not
// answer (not that the password was wrong), and the lobby, let go once the page said it, never
// lists the guest in the room: everyone sees the host's room waiting and open.
TEST(LobbySessionPeers, ARoomEntryTheGameGaveUpOnNeverListsTheGuest) {
  qxlobby::testing::TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started());
  const qxlobby::testing::TLobbyWatcher watcher(lobby.Port(), "127.0.0.1", "watcher");
  ASSERT_TRUE(watcher.LoggedIn());
  TLobbyParty party(LoopbackUrl(lobby));
  test::TPeerProcess* host = party.Start("hosty", {"--room-max", "2"});
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->WaitForPrefix("room port ").has_value())
      << "the host never made its room: " << ::testing::PrintToString(host->Seen());
  test::TPeerProcess* guest =
      party.Start("guesty", {"--hold-entry", "--lobby-timeout", kShortLobbyWait});
  ASSERT_NE(guest, nullptr);
  ASSERT_TRUE(guest->WaitFor([](const std::string& l) { return l == "entry held"; }));
  ASSERT_EQ(::kill(lobby.Pid(), SIGSTOP), 0);
  guest->Command("go");
  const std::optional<std::string> note = guest->WaitForPrefix("note ");
  ::kill(lobby.Pid(), SIGCONT);
  ASSERT_TRUE(note.has_value());
  EXPECT_EQ(*note, "note ロビーサーバーから応答がありませんでした");
  ASSERT_TRUE(lobby.WaitForLog([](const std::string& log) {
    return qxlobby::testing::LoggedRequests(log, "rmin") >= 1 &&
           qxlobby::testing::LoggedRequests(log, "withdraw") >= 1;
  })) << lobby.Log();
  const std::string lists = watcher.Lists();
  EXPECT_EQ(qxlobby::testing::PlayersWithStatus(lists, qxlobby::kStatusGuest), 0) << lists;
  EXPECT_EQ(qxlobby::testing::PlayersWithStatus(lists, qxlobby::kStatusHostWaiting), 1) << lists;
  EXPECT_FALSE(Has(guest->Seen(), kInRoomScene));
}

}  // namespace
}  // namespace qx
