// The lobby route end to end: the real lobby service in a process of its own
// and two headless game peers, each the whole game in its own process, on
// 127.0.0.1. Both log in (each checks a room port of its own), the host says a
// line in the chat and makes a locked room by the room-create page, the guest
// sees the room locked, is refused with a wrong password and kept on the
// room-select page, enters with the right one, and both walk into the match;
// then both leave the room and go back to the title, which logs them out. And a lobby that
// does not answer: the login fails and the title comes back.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "server/support/lobby_process.h"
#include "support/peer_log.h"
#include "support/peer_process.h"

namespace qx {
namespace {

constexpr uint16_t kFirstRoomPort = 50000;  // the only ports the service checks
constexpr uint16_t kRoomPorts = 1000;
constexpr int kPortTries = 200;
constexpr char kLock[] = "kagi77";
constexpr char kWrongPass[] = "akanai";
constexpr char kChat[] = "hello-lobby";
constexpr char kLeaveAfterFrames[] = "120";  // frames into the match before both leave
constexpr size_t kPlayedFrames = 20;         // frames of the match both peers logged at least
constexpr char kHostSeed[] = "11";
constexpr char kGuestSeed[] = "777";

std::filesystem::path FreshFolder(const std::string& name) {
  std::random_device rd;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("qxpeer_lobby_" + name + "_" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

bool Binds(int type, uint16_t port) {
  const int fd = ::socket(AF_INET, type, 0);
  if (fd < 0) {
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return bound;
}

// A port of the room range free for UDP and TCP now, other than those in Taken.
uint16_t FreeRoomPort(const std::vector<uint16_t>& taken) {
  std::random_device rd;
  for (int i = 0; i < kPortTries; ++i) {
    const auto port = static_cast<uint16_t>(kFirstRoomPort + rd() % kRoomPorts);
    if (std::find(taken.begin(), taken.end(), port) == taken.end() && Binds(SOCK_DGRAM, port) &&
        Binds(SOCK_STREAM, port)) {
      return port;
    }
  }
  return 0;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool HasPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Waits for the peer's line "done" (it ends by itself once logged out at the title).
void ExpectEndsLoggedOut(test::TPeerProcess& peer, const char* who) {
  const std::optional<std::string> done = peer.WaitFor([](const std::string& l) {
    return l == "done" || l == "no match" || l == "still logged in" || l == "error";
  });
  ASSERT_TRUE(done.has_value()) << who << " never ended";
  EXPECT_EQ(*done, "done") << who;
  EXPECT_TRUE(Has(peer.Seen(), "scene 2")) << who << " never reached the match";
  EXPECT_TRUE(Has(peer.Seen(), "logged out")) << who;
  EXPECT_EQ(peer.Finish(), 0) << who;
}

TEST(LobbySessionPeers, TwoPeersMeetInALockedRoomThroughTheLobbyAndLogOut) {
  qxlobby::testing::TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started());
  const std::string url = "http://127.0.0.1:" + std::to_string(lobby.Port());
  const uint16_t host_port = FreeRoomPort({});
  const uint16_t guest_port = FreeRoomPort({host_port});
  ASSERT_NE(host_port, 0);
  ASSERT_NE(guest_port, 0);
  const std::filesystem::path host_dir = FreshFolder("host");
  const std::filesystem::path guest_dir = FreshFolder("guest");

  test::TPeerProcess host(
      QX_GAMEPEER,
      {"--dir", host_dir.string(), "--lobby", url, "--host", std::to_string(host_port), "--name",
       "hosty", "--chat", kChat, "--lock", kLock, "--leave-after", kLeaveAfterFrames, "--seed",
       kHostSeed, "--stdin-quit", "--log", (host_dir / "frames.log").string()});
  ASSERT_TRUE(host.WaitForPrefix("room port ").has_value()) << "the host never made its room";
  EXPECT_TRUE(Has(host.Seen(), "logged in"));
  EXPECT_TRUE(HasPrefix(host.Seen(), "lobby hosty >> " + std::string(kChat)))
      << "the own chat line is shown as sent";

  test::TPeerProcess guest(QX_GAMEPEER, {"--dir",
                                         guest_dir.string(),
                                         "--lobby",
                                         url,
                                         "--lobby-guest",
                                         std::to_string(guest_port),
                                         "--room-port",
                                         std::to_string(host_port),
                                         "--name",
                                         "guesty",
                                         "--pass",
                                         kWrongPass,
                                         "--pass",
                                         kLock,
                                         "--leave-after",
                                         kLeaveAfterFrames,
                                         "--seed",
                                         kGuestSeed,
                                         "--stdin-quit",
                                         "--log",
                                         (guest_dir / "frames.log").string()});
  // The room the lobby lists is shown locked, and the wrong password keeps the page open.
  ASSERT_TRUE(guest.WaitForPrefix("note ").has_value()) << "the refusal shown on the page";
  EXPECT_TRUE(Has(guest.Seen(), "rooms 1 lock 鍵")) << "the locked room, its lock shown";
  EXPECT_TRUE(HasPrefix(guest.Seen(), "lobby hosty > " + std::string(kChat)))
      << "the host's chat line reached the guest";

  ExpectEndsLoggedOut(guest, "the guest");
  ExpectEndsLoggedOut(host, "the host");

  // The match they played was one match, frame by frame, with no resynchronisation.
  const test::TPeerLog host_frames = test::ReadPeerLog(host_dir / "frames.log");
  const test::TPeerLog guest_frames = test::ReadPeerLog(guest_dir / "frames.log");
  EXPECT_GE(test::CommonFrames(host_frames, guest_frames), kPlayedFrames);
  EXPECT_TRUE(test::DifferingFrames(host_frames, guest_frames, 0, INT64_MAX).empty());
  for (const test::TPeerProcess* peer : {&host, &guest}) {
    EXPECT_FALSE(HasPrefix(peer->Seen(), "resync ")) << "a resynchronisation without a fault";
  }

  const std::string log = lobby.Log();
  EXPECT_NE(log.find("rmmake"), std::string::npos) << log;
  EXPECT_NE(log.find("err=4"), std::string::npos) << "the service refused the wrong password";
  EXPECT_EQ(log.find(kLock), std::string::npos) << "no password in the service's log";
  EXPECT_EQ(log.find(kWrongPass), std::string::npos) << "no password in the service's log";
  for (const test::TPeerProcess* peer : {&host, &guest}) {
    for (const std::string& line : peer->Seen()) {
      EXPECT_EQ(line.find(kLock), std::string::npos) << "a password shown: " << line;
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(host_dir, ec);
  std::filesystem::remove_all(guest_dir, ec);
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
  const std::optional<std::string> end =
      peer.WaitFor([](const std::string& l) { return l == "login failed" || l == "no match"; });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, "login failed");
  EXPECT_TRUE(Has(peer.Seen(), "lobby インターネットに接続できませんでした"));
  EXPECT_FALSE(Has(peer.Seen(), "logged in"));
  EXPECT_TRUE(Binds(SOCK_DGRAM, check_port) && Binds(SOCK_STREAM, check_port))
      << "the port-check room is closed again";
  EXPECT_EQ(peer.Finish(), 0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace qx
