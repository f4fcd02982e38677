// The lobby client against the real qxlobby program on 127.0.0.1: log in,
// chat, make a locked and an open room, see them listed with the lock and
// never a password, be refused with a wrong password and enter with the right
// one, leave, log out; and with the service gone or silent, each request ends
// within its time limit and a logout still logs out.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/lock_step_records.h"
#include "lobby_state.h"
#include "online/lobby/lobby_client.h"
#include "online/lobby/lobby_lists.h"
#include "online/lobby/web_checks.h"
#include "platform/room_password.h"
#include "platform/support/loopback_socket.h"
#include "platform/text_codec.h"
#include "server/support/lobby_process.h"

namespace qx {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Only a guard against a hang: every wait for the client ends as soon as it is idle.
constexpr milliseconds kIdleGuard{120'000};
// Limits no exchange with the local service comes near, however loaded the machine: an
// outcome other than a time-out never depends on its speed.
constexpr long kFarMs = 600'000;
constexpr platform::HttpLimits kRoomyLimits = {.connect_ms = kFarMs, .total_ms = kFarMs};
// For a service that never answers: they can only pass, however late.
constexpr platform::HttpLimits kShortLimits = {.connect_ms = 1000, .total_ms = 1000};
constexpr int32_t kRoomOfFour = 4;
constexpr int32_t kRoomOfTwo = 2;
const std::string kPassword = "tsubaki8";

// The real transport, keeping every answer so the test can look for passwords.
class TRecordingHttp : public TLobbyTransport {
 public:
  TRecordingHttp(std::string base, platform::HttpLimits limits) : http_(std::move(base), limits) {}
  platform::HttpReply PostLobby(std::span<const platform::HttpField> form) override {
    platform::HttpReply reply = http_.PostLobby(form);
    std::lock_guard lock(lock_);
    bodies_.push_back(reply.body);
    return reply;
  }
  std::vector<std::string> Bodies() {
    std::lock_guard lock(lock_);
    return bodies_;
  }

 private:
  TLobbyHttp http_;
  std::mutex lock_;
  std::vector<std::string> bodies_;
};

class TLogListener : public TLobbyListener {
 public:
  void LobbyChanged(const TLobbyApplied& applied, const TLobbyAPlayer&) override {
    std::lock_guard lock(lock_);
    for (const TLobbyLine& line : applied.Lines) {
      lines_.push_back(platform::Cp932ToUtf8(line.Text));
    }
  }
  bool Saw(const std::string& text) {
    std::lock_guard lock(lock_);
    for (const std::string& line : lines_) {
      if (line.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

// One player: a client with its own identity, flag and log.
struct TPlayer {
  TPlayer(const std::string& base, const std::string& name, uint32_t pid,
          platform::HttpLimits limits = kRoomyLimits)
      : http(new TRecordingHttp(base, limits)),
        client(std::unique_ptr<TLobbyTransport>(http), Identity(name, pid), logged_in, log) {}

  static TLobbyIdentity Identity(const std::string& name, uint32_t pid) {
    return {
        .Pid = pid, .Rating = 3, .Matches = 10, .Wins = 4, .RecordName = name, .OnlineName = name};
  }
  // Waits until every request asked went out and came back.
  void Settle() {
    const Clock::time_point deadline = Clock::now() + kIdleGuard;
    while (!client.Idle() && Clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(5));
    }
    ASSERT_TRUE(client.Idle());
  }
  void Poll() {
    client.RequestCheck();
    Settle();
  }
  const TLobbyPlayer* Find(const std::string& name) {
    lobby = client.Lobby();
    for (int32_t i = 0; i < lobby.PlayerCount; ++i) {
      if (lobby.Players[static_cast<size_t>(i)].Name == name) {
        return &lobby.Players[static_cast<size_t>(i)];
      }
    }
    return nullptr;
  }

  TRecordingHttp* http;  // owned by the client
  std::atomic<uint8_t> logged_in{0};
  TLogListener log;
  TLobbyClient client;
  TLobbyAPlayer lobby;
};

std::string BaseUrl(int port) {
  return "http://127.0.0.1:" + std::to_string(port);
}

// The service is built apart from the game and keeps its own copies of two of the game's
// limits: a password or room the game makes must never be too large for it, nor the reverse.
TEST(LobbyService, KeepsTheGamesRoomPasswordLimitAndRoomSize) {
  EXPECT_EQ(qxlobby::kMaxPasswordBytes, platform::kRoomPasswordChars);
  EXPECT_EQ(qxlobby::kMaxRoomSize, kMembers);
}

TEST(LobbyService, PlayersChatMakeRoomsEnterWithThePasswordAndLeave) {
  qxlobby::testing::TLobbyProcess service;
  ASSERT_GT(service.Port(), 0);
  const std::string base = BaseUrl(service.Port());
  TPlayer host(base, "host", 101);
  TPlayer guest(base, "guest", 102);
  TPlayer open_host(base, "openhost", 103);

  ASSERT_TRUE(host.client.Login());
  ASSERT_TRUE(guest.client.Login());
  ASSERT_TRUE(open_host.client.Login());
  EXPECT_EQ(host.logged_in.load(), 1);
  EXPECT_FALSE(host.client.Lobby().Ids.OwnId.empty());
  EXPECT_FALSE(host.client.Lobby().Ids.Key.empty());

  host.client.SendLobbyChat("hello all");
  host.Settle();
  EXPECT_TRUE(host.log.Saw("host >> hello all"));
  guest.Poll();
  EXPECT_TRUE(guest.log.Saw("host > hello all"));

  host.client.RequestRoomMake(kRoomOfFour, kPassword);
  open_host.client.RequestRoomMake(kRoomOfTwo, "");
  host.Settle();
  open_host.Settle();
  guest.Poll();
  const TLobbyPlayer* locked = guest.Find("host");
  const TLobbyPlayer* open = guest.Find("openhost");
  ASSERT_NE(locked, nullptr);
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(locked->IsRoom());
  EXPECT_TRUE(locked->Locked);
  EXPECT_FALSE(open->Locked);
  const std::string host_id = locked->Id;
  const std::string open_id = open->Id;
  const platform::LobbyLists lists = LobbyListsFor(guest.lobby);
  ASSERT_EQ(lists.rooms.size(), 2u);
  EXPECT_EQ(platform::Cp932ToUtf8(lists.rooms[0].cells[2]), "鍵");
  EXPECT_EQ(platform::Cp932ToUtf8(lists.rooms[1].cells[2]), "空");

  guest.client.RequestRoomIn(host_id, "wrong");
  guest.Settle();
  EXPECT_TRUE(guest.log.Saw("部屋のパスワードが違います"));
  EXPECT_EQ(guest.Find("guest")->Status, lsInLobby);

  guest.client.RequestRoomIn(host_id, kPassword);
  guest.Settle();
  ASSERT_NE(guest.Find("guest"), nullptr);
  EXPECT_EQ(guest.Find("guest")->Status, lsGuestPlaying);
  EXPECT_EQ(guest.Find("guest")->RoomId, host_id);
  EXPECT_EQ(LobbyListsFor(guest.lobby).rooms[0].members,
            (std::vector<std::string>{"host", "guest"}));

  guest.client.RequestRoomClose();  // a guest leaves the room
  guest.Settle();
  EXPECT_EQ(guest.Find("guest")->Status, lsInLobby);
  guest.client.RequestRoomIn(open_id, "anything");  // an open room ignores the password
  guest.Settle();
  EXPECT_EQ(guest.Find("guest")->Status, lsGuestPlaying);
  EXPECT_EQ(guest.Find("guest")->RoomId, open_id);

  const std::string host_key = host.client.Lobby().Ids.Key;
  for (TPlayer* player : {&host, &guest, &open_host}) {
    const std::vector<std::string> bodies = player->http->Bodies();
    for (size_t i = 0; i < bodies.size(); ++i) {
      EXPECT_EQ(bodies[i].find(kPassword), std::string::npos) << "a password came back";
      const bool own_login = player == &host && i == 0;
      EXPECT_EQ(bodies[i].find(host_key) == std::string::npos, !own_login)
          << "the key goes only to its own login";
    }
  }
  EXPECT_EQ(service.Log().find(kPassword), std::string::npos);

  guest.client.Logout();
  host.client.Logout();
  guest.Settle();
  host.Settle();
  EXPECT_EQ(guest.logged_in.load(), 0);
  EXPECT_EQ(host.logged_in.load(), 0);
  open_host.Poll();
  EXPECT_EQ(open_host.Find("guest"), nullptr);
  EXPECT_EQ(open_host.Find("host"), nullptr);
  EXPECT_NE(open_host.Find("openhost"), nullptr);
}

// A socket of `type` bound on 127.0.0.1 at the first free port of the room ports.
qxtest::BoundSocket BindRoomPort(int type) {
  constexpr uint16_t kFirstRoomPort = 50000;
  constexpr uint16_t kLastRoomPort = 51000;
  for (uint16_t port = kFirstRoomPort; port <= kLastRoomPort; ++port) {
    const qxtest::BoundSocket bound = qxtest::BindLoopback(type, port);
    if (bound.fd >= 0) {
      return bound;
    }
  }
  return {};
}

// The service reaches a room's TCP port, and sends its probe datagram to a UDP one.
TEST(LobbyService, ThePortCheckReachesTheRoomPorts) {
  qxlobby::testing::TLobbyProcess service;
  ASSERT_GT(service.Port(), 0);
  const TWebChecks checks(BaseUrl(service.Port()));
  const auto [tcp, tcp_port] = BindRoomPort(SOCK_STREAM);
  ASSERT_GE(tcp, 0);
  EXPECT_EQ(checks.CheckPortOpen(true, tcp_port).error, TPortCheckError::kClosed)
      << "bound but not listening";
  ASSERT_EQ(::listen(tcp, 4), 0);
  EXPECT_TRUE(checks.CheckPortOpen(true, tcp_port).ok());
  ::close(tcp);
  const auto [udp, udp_port] = BindRoomPort(SOCK_DGRAM);
  ASSERT_GE(udp, 0);
  EXPECT_TRUE(checks.CheckPortOpen(false, udp_port).ok());
  constexpr size_t kProbeBytes = 12;
  constexpr uint8_t kProbeKind = 11;
  uint8_t probe[64] = {};
  timeval wait{.tv_sec = 5, .tv_usec = 0};
  ::setsockopt(udp, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  EXPECT_EQ(::recv(udp, probe, sizeof probe, 0), static_cast<ssize_t>(kProbeBytes));
  EXPECT_EQ(probe[0], kProbeKind);
  ::close(udp);
}

TEST(LobbyService, TheWebChecksAnswerFromTheService) {
  qxlobby::testing::TLobbyProcess service;
  ASSERT_GT(service.Port(), 0);
  const TWebChecks checks(BaseUrl(service.Port()));
  EXPECT_EQ(checks.GetGlobalIP(), "127.0.0.1");
  EXPECT_TRUE(IsValidIPv4(TWebChecks::GetLocalIP()));
  const TWebChecks nowhere("");
  EXPECT_EQ(nowhere.GetGlobalIP(), "");
}

// A port check that could not be made is never a closed port: no lobby set, a lobby that
// does not answer, and a lobby that refuses the check each say so.
TEST(LobbyService, APortCheckWithoutAVerdictSaysWhyAndNeverReadsAsClosed) {
  qxlobby::testing::TLobbyProcess service;
  ASSERT_GT(service.Port(), 0);
  const uint16_t closed_port = qxtest::ClosedPort();
  constexpr uint16_t kOutsideRoomPorts = 80;
  struct TCase {
    const char* Name;
    std::string Lobby;
    TPortCheckError Error;
  };
  const TCase cases[] = {
      {"no lobby set", "", TPortCheckError::kNotAsked},
      {"not a lobby address", "ftp://127.0.0.1", TPortCheckError::kNotAsked},
      {"nobody listens there", BaseUrl(closed_port), TPortCheckError::kNoAnswer},
      {"the service refuses a port outside the rooms'", BaseUrl(service.Port()),
       TPortCheckError::kRefused},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPortCheckResult check = TWebChecks(c.Lobby).CheckPortOpen(true, kOutsideRoomPorts);
    EXPECT_EQ(check.error, c.Error);
    EXPECT_FALSE(check.reason.empty());
  }
}

// "At once": every request is refused, and none waits for a connect limit that no load comes
// near; a time-out would say that the lobby gave no answer.
TEST(LobbyService, WithTheServiceGoneEveryRequestFailsAtOnceAndALogoutStillLogsOut) {
  auto service = std::make_unique<qxlobby::testing::TLobbyProcess>();
  ASSERT_GT(service->Port(), 0);
  TPlayer player(BaseUrl(service->Port()), "leaver", 201);
  ASSERT_TRUE(player.client.Login());
  service->Stop();
  player.client.SendLobbyChat("still there?");
  player.client.RequestRoomMake(kRoomOfTwo, "");
  player.client.RequestRoomIn("1", "");
  player.client.RequestRoomClose();
  player.client.RequestCheck();
  player.client.Logout();
  player.Settle();
  EXPECT_EQ(player.logged_in.load(), 0);
  EXPECT_TRUE(player.log.Saw("インターネットに接続できませんでした"));
  EXPECT_FALSE(player.log.Saw("ロビーサーバーから応答がありませんでした"));
  EXPECT_FALSE(player.client.Login());
  const TWebChecks checks(BaseUrl(qxtest::ClosedPort()));
  EXPECT_EQ(checks.GetGlobalIP(), "");
}

// A server that takes the connection and never answers: each request gives up at its time
// limit (short here: nothing could come before it), says the lobby gave no answer, and a
// logout still logs out.
TEST(LobbyService, ASilentServiceTimesOutWithinTheLimit) {
  const auto [listener, port] = qxtest::BindLoopback(SOCK_STREAM);
  ASSERT_GE(listener, 0);
  ASSERT_EQ(::listen(listener, 8), 0);  // never accepted: the kernel completes the handshake
  TPlayer player(BaseUrl(port), "patient", 301, kShortLimits);
  EXPECT_FALSE(player.client.Login());
  player.client.Logout();
  player.Settle();
  EXPECT_TRUE(player.log.Saw("ロビーサーバーから応答がありませんでした"));
  EXPECT_FALSE(player.log.Saw("インターネットに接続できませんでした"));
  EXPECT_EQ(player.logged_in.load(), 0);
  ::close(listener);
}

}  // namespace
}  // namespace qx
