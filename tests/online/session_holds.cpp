// A member that holds the room where the others can do nothing but wait: a newcomer that
// entered and never asks for its start holds the host's mode select, a guest stopped as its
// match begins holds the host's match start. Each peer is a process of its own on 127.0.0.1;
// the room's limits are given short, and every wait is on what the peers print.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/scene/scene_no.h"
#include "support/peer_log.h"
#include "support/peer_process.h"

namespace qx {
namespace {

// The longest a peer says nothing: a whole match, which a loaded machine running the sanitizer
// build plays far slower than the clock.
constexpr std::chrono::seconds kQuietLimit{900};
// The longest the host says nothing while it waits for a member: far above the short limits
// the room is given, so only a wait that never ends runs into it.
constexpr std::chrono::seconds kWaitQuiet{120};
// Limits below the game's, so a wait is given up sooner: the silence limit well above the
// key-send thread's keep-alive and the pauses of a peer on busy cores.
constexpr int64_t kShortSilenceMs = 8000;
constexpr int64_t kShortMarginMs = 2000;
constexpr int64_t kShortLimitMs = kShortSilenceMs + kShortMarginMs;
constexpr int kFirstSeed = 11;  // peer i plays with seed kFirstSeed + i
const std::string kModeSelect = std::to_string(scModeSelect);
const std::string kMatch = std::to_string(scMatch);
const std::string kDisconnectScreen = "scene " + std::to_string(scLogout);

std::vector<std::string> ShortLimits() {
  return {"--silence-ms", std::to_string(kShortSilenceMs), "--hold-margin-ms",
          std::to_string(kShortMarginMs)};
}

bool StartsWith(const std::string& line, const std::string& prefix) {
  return line.rfind(prefix, 0) == 0;
}

// Whether the room sent this peer to the disconnect screen before its match began (once the
// match is over, a peer still in it sees the others leave, as they end).
bool CutBeforeTheMatch(const std::vector<std::string>& out) {
  const auto match = std::find(out.rbegin(), out.rend(), "scene " + kMatch).base();
  return std::find(out.begin(), match, kDisconnectScreen) != match;
}

bool HasPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return StartsWith(l, prefix); });
}

// The first line with `prefix`, without it; empty when none.
std::string After(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines) {
    if (StartsWith(l, prefix)) {
      return l.substr(prefix.size());
    }
  }
  return {};
}

// Game peers of one room, each in a folder of its own with a frame log, each ending when its
// input closes; the folders go with the room.
class TRoom {
 public:
  TRoom() = default;
  TRoom(const TRoom&) = delete;
  TRoom& operator=(const TRoom&) = delete;
  ~TRoom() {
    peers_.clear();
    std::error_code ec;
    for (const auto& d : dirs_) {
      std::filesystem::remove_all(d, ec);
    }
  }

  // The host, with these options; false when it never made its room.
  bool Host(const std::vector<std::string>& extra) {
    Start(Joined({"--host", "0"}, extra));
    const std::optional<std::string> made = peers_.front()->WaitForPrefix("room port ");
    const int port = made ? test::NumberAfter(*made, "port") : 0;
    address_ = port > 0 ? "127.0.0.1:" + std::to_string(port) : std::string();
    return !address_.empty();
  }
  // One more game peer joins the room, with these options.
  test::TPeerProcess& Join(const std::vector<std::string>& extra) {
    Start(Joined({"--join", address_}, extra));
    return *peers_.back();
  }
  test::TPeerProcess& Peer(size_t i) { return *peers_[i]; }
  size_t Size() const { return peers_.size(); }
  const std::string& Address() const { return address_; }
  test::TPeerLog FrameLog(size_t i) const { return test::ReadPeerLog(dirs_[i] / "frames.log"); }

 private:
  static std::vector<std::string> Joined(std::vector<std::string> args,
                                         const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  void Start(const std::vector<std::string>& args) {
    const size_t i = peers_.size();
    std::random_device rd;
    dirs_.push_back(std::filesystem::temp_directory_path() /
                    ("qxpeer_hold" + std::to_string(i) + "_" + std::to_string(rd())));
    std::filesystem::create_directories(dirs_.back());
    const std::vector<std::string> own = {"--dir",       dirs_.back().string(),
                                          "--log",       (dirs_.back() / "frames.log").string(),
                                          "--seed",      std::to_string(kFirstSeed + i),
                                          "--keys",      std::to_string(i + 1),
                                          "--stdin-quit"};
    peers_.push_back(std::make_unique<test::TPeerProcess>(QX_GAMEPEER, Joined(own, args)));
  }

  std::vector<std::filesystem::path> dirs_;
  std::vector<std::unique_ptr<test::TPeerProcess>> peers_;
  std::string address_;
};

// Every game peer of the room ran to its end, the room whole until its match, and played the
// match the host played: the same result, and the same match on every frame both logged.
void ExpectOneMatchToTheEnd(TRoom& room, const std::string& what) {
  std::vector<std::vector<std::string>> out(room.Size());
  for (size_t i = 0; i < room.Size(); ++i) {
    EXPECT_EQ(room.Peer(i).WaitForExit(kQuietLimit), 0) << what << ": peer " << i;
    out[i] = room.Peer(i).Seen();
    ASSERT_FALSE(out[i].empty()) << what << ": peer " << i;
    EXPECT_EQ(out[i].back(), "done") << what << ": peer " << i;
    EXPECT_FALSE(CutBeforeTheMatch(out[i])) << what << ": peer " << i;
  }
  const test::TPeerLog host_log = room.FrameLog(0);
  for (size_t i = 1; i < room.Size(); ++i) {
    EXPECT_EQ(After(out[i], "winner "), After(out[0], "winner ")) << what << ": peer " << i;
    const test::TPeerLog log = room.FrameLog(i);
    EXPECT_GT(test::CommonFrames(host_log, log), 0u) << what << ": peer " << i;
    EXPECT_TRUE(test::DifferingFrames(host_log, log, 0, INT64_MAX).empty())
        << what << ": peer " << i;
  }
}

// ---- a newcomer that never asks for its start ----

// The host's room log while its mode select waits for a member it has not started, and once it
// lets that member go (the forged client takes the room's second guest place).
constexpr char kWaitsForStranger[] = "room 開始を求めていないメンバーを待っています ID:2";
constexpr char kStrangerLetGo[] = "room 開始を求めないメンバーを退出させます ID:2 ";
// The host's room log as a newcomer in the room asks for its start.
constexpr char kNewcomerAsks[] = "room なんかきた:102 ID:3 ";

struct TStrangerCase {
  const char* What;
  bool Newcomer;  // a real newcomer comes at the same time, and asks for its start
};

// A client makes a proper entry into the room while the host waits at its mode select for its
// guest, and then sends nothing. The host's mode select waits for every member of the room, but
// not for ever: it says whom it waits for, lets the client go once the room's limit is over, and
// the room plays its match. A newcomer that came meanwhile and asked for its start is started
// there and plays that match with everyone.
TEST(SessionHolds, AMemberThatNeverAsksForItsStartIsLetGoAndTheRoomPlaysOn) {
  const TStrangerCase cases[] = {{"a stranger alone", false}, {"beside a newcomer", true}};
  for (const TStrangerCase& c : cases) {
    TRoom room;
    std::vector<std::string> host_args = {"--room-lines"};
    const std::vector<std::string> limits = ShortLimits();
    host_args.insert(host_args.end(), limits.begin(), limits.end());
    ASSERT_TRUE(room.Host(host_args)) << c.What << ": the host never built its room";
    // The guest stops on its way into the mode select, so the host waits there for it.
    std::vector<std::string> guest_args = {"--hold-at-scene", kModeSelect};
    guest_args.insert(guest_args.end(), limits.begin(), limits.end());
    test::TPeerProcess& guest = room.Join(guest_args);
    test::TPeerProcess& host = room.Peer(0);
    ASSERT_TRUE(guest.WaitForPrefix("held at scene " + kModeSelect, kQuietLimit)) << c.What;
    // The client: a proper join and entry, then silence (its connection stays open).
    test::TPeerProcess stranger(QX_NETPEER, {"--join", room.Address(), "--name", "stranger"});
    ASSERT_TRUE(stranger.WaitForPrefix("slot 2"))
        << c.What << ": " << ::testing::PrintToString(stranger.Seen());
    if (c.Newcomer) {
      room.Join(limits);
      ASSERT_TRUE(host.WaitForPrefix(kNewcomerAsks)) << c.What;
    }
    guest.Command("go");
    EXPECT_TRUE(host.WaitForPrefix(kWaitsForStranger, kWaitQuiet)) << c.What;
    const std::optional<std::string> let_go = host.WaitForPrefix(kStrangerLetGo, kWaitQuiet);
    ASSERT_TRUE(let_go.has_value()) << c.What << ": the host still waits for the stranger";
    std::printf("%s: %s\n", c.What, let_go->c_str());  // the wait's figure, for the note
    EXPECT_GE(test::NumberAfter(*let_go, "待ち時間"), kShortLimitMs) << *let_go;
    EXPECT_TRUE(stranger.WaitForPrefix("cut")) << c.What << ": the stranger was not let go";
    ExpectOneMatchToTheEnd(room, c.What);
  }
}

// ---- a guest stopped as its match begins ----

constexpr char kStartWaitsForGuest[] = "room 試合開始待ち ID:1";
constexpr char kStartGivenUp[] = "room 試合を始められません ID:1 ";

// The guest enters the match scene and stops before its first frame; its key-send thread keeps
// it heard. The host's match start waits for it no longer than the room's limit, as a frame of
// the match would, and says whom it gave the room up for.
TEST(SessionHolds, AGuestStoppedAtTheMatchStartHoldsTheHostNoLongerThanTheLimit) {
  TRoom room;
  std::vector<std::string> host_args = {"--room-lines"};
  const std::vector<std::string> limits = ShortLimits();
  host_args.insert(host_args.end(), limits.begin(), limits.end());
  ASSERT_TRUE(room.Host(host_args)) << "the host never built its room";
  std::vector<std::string> guest_args = {"--hold-at-scene", kMatch};
  guest_args.insert(guest_args.end(), limits.begin(), limits.end());
  test::TPeerProcess& guest = room.Join(guest_args);
  test::TPeerProcess& host = room.Peer(0);
  ASSERT_TRUE(guest.WaitForPrefix("held at scene " + kMatch, kQuietLimit));
  EXPECT_TRUE(host.WaitForPrefix(kStartWaitsForGuest, kWaitQuiet));
  const std::optional<std::string> gone = host.WaitForPrefix(kStartGivenUp, kWaitQuiet);
  ASSERT_TRUE(gone.has_value()) << "the host still waits at the match start";
  std::printf("%s\n", gone->c_str());  // the wait's figure, for the note
  EXPECT_GE(test::NumberAfter(*gone, "待ち時間"), kShortLimitMs) << *gone;
  EXPECT_TRUE(host.WaitFor([](const std::string& line) { return line == kDisconnectScreen; }));
  EXPECT_FALSE(HasPrefix(host.Seen(), "room 応答がありません")) << "the stopped guest was heard";
  guest.Kill();
  host.Kill();
}

// A guest still on its way into the match (held as the last one loading) is waited for: the
// host says whom it waits for, and once the guest comes, the room plays its match to the end.
TEST(SessionHolds, AGuestLateAtTheMatchStartIsWaitedForWithinTheLimit) {
  TRoom room;
  ASSERT_TRUE(room.Host({"--room-lines"})) << "the host never built its room";
  test::TPeerProcess& guest = room.Join({"--hold-at-scene", kMatch});
  test::TPeerProcess& host = room.Peer(0);
  ASSERT_TRUE(guest.WaitForPrefix("held at scene " + kMatch, kQuietLimit));
  ASSERT_TRUE(host.WaitForPrefix(kStartWaitsForGuest, kWaitQuiet));
  guest.Command("go");
  ExpectOneMatchToTheEnd(room, "a late guest");
  EXPECT_FALSE(HasPrefix(host.Seen(), kStartGivenUp));
}

}  // namespace
}  // namespace qx
