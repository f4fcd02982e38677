// The end of a match in a room, when every key record the first peer out of the match sent on
// its last frames is lost: that peer goes on to the menus at once, while the others still need
// those inputs to step the same last frames. Each peer is the whole headless game in a process
// of its own, in a direct room on 127.0.0.1; the room plays two matches, so it must stay open.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/peer_log.h"
#include "support/peer_process.h"

namespace qx {
namespace {

// The longest a peer says nothing: a whole match, which a loaded machine running the sanitizer
// build plays far slower than the clock.
constexpr std::chrono::seconds kQuietLimit{900};
constexpr int64_t kTwoMatchFrames = 12'000;  // two one-minute matches and their menus fit in it
// The last frames whose key records are lost: more than the frames a member may step ahead of
// another's newest input, so the others cannot reach the end without them, and few enough that
// the peer withholding them still can.
constexpr char kWithheldFrames[] = "10";
constexpr char kFirstMatchOver[] = "match over 1";
constexpr char kMatchScene[] = "scene 2";
constexpr char kCutScene[] = "scene 18";
// The room log's line of a member whose inputs never came.
constexpr char kInputsNeverCame[] = "room 入力が届きません";
constexpr std::ptrdiff_t kLinesShown = 24;  // a peer's last lines, shown when a check fails

struct TPeer {
  std::filesystem::path Dir;
  std::unique_ptr<test::TPeerProcess> Process;
  std::vector<std::string> Out;
  int Status = -1;
};

// A room of a host and `guests` guests playing two matches; peer `withholding` loses the key
// records of the first match's last frames.
class TTwoMatchRoom {
 public:
  TTwoMatchRoom(int guests, int withholding) : peers_(static_cast<size_t>(guests) + 1) {
    Start(0, {"--host", "0", "--members", std::to_string(guests + 1)}, withholding);
    const std::optional<std::string> made = peers_[0].Process->WaitForPrefix("room port ");
    const int port = made ? test::NumberAfter(*made, "port") : 0;
    for (int g = 1; g <= guests && port > 0; ++g) {
      Start(g, {"--join", "127.0.0.1:" + std::to_string(port)}, withholding);
      // One join at a time: the next comes once this one is in the room's menu.
      peers_[static_cast<size_t>(g)].Process->WaitFor(
          [](const std::string& line) { return line == "scene 12"; });
    }
    for (TPeer& peer : peers_) {
      if (peer.Process != nullptr) {
        peer.Status = peer.Process->WaitForExit(kQuietLimit);
        peer.Out = peer.Process->Seen();
      }
    }
  }
  ~TTwoMatchRoom() {
    std::error_code ec;
    for (const TPeer& peer : peers_) {
      std::filesystem::remove_all(peer.Dir, ec);
    }
  }
  TTwoMatchRoom(const TTwoMatchRoom&) = delete;
  TTwoMatchRoom& operator=(const TTwoMatchRoom&) = delete;

  const std::vector<TPeer>& Peers() const { return peers_; }
  // Peer i's frames of the room's first match (1) or second (2).
  test::TPeerLog Log(size_t i, int match) const {
    const std::filesystem::path log = peers_[i].Dir / "frames.log";
    return test::ReadPeerLog(match == 1 ? log : std::filesystem::path(log.string() + ".2"));
  }

 private:
  void Start(int peer, std::vector<std::string> args, int withholding) {
    std::random_device rd;
    TPeer& p = peers_[static_cast<size_t>(peer)];
    p.Dir = std::filesystem::temp_directory_path() /
            ("qxpeer_end" + std::to_string(peer) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(p.Dir);
    args.insert(args.end(),
                {"--dir", p.Dir.string(), "--log", (p.Dir / "frames.log").string(), "--seed",
                 std::to_string(peer + 1), "--keys", std::to_string(peer + 1), "--max-frames",
                 std::to_string(kTwoMatchFrames), "--matches", "2", "--room-lines"});
    if (peer == withholding) {
      args.insert(args.end(), {"--withhold-last-keys", kWithheldFrames});
    }
    p.Process = std::make_unique<test::TPeerProcess>(QX_GAMEPEER, args);
  }

  std::vector<TPeer> peers_;
};

bool StartsWith(const std::string& line, const std::string& prefix) {
  return line.rfind(prefix, 0) == 0;
}

// The lines of `out` from `from` on that start with `prefix`.
std::vector<std::string> LinesFrom(const std::vector<std::string>& out, const std::string& from,
                                   const std::string& prefix) {
  std::vector<std::string> lines;
  for (auto it = std::find(out.begin(), out.end(), from); it != out.end(); ++it) {
    if (StartsWith(*it, prefix)) {
      lines.push_back(*it);
    }
  }
  return lines;
}

// The room's scenes as the peer went through them, up to its last match.
std::vector<std::string> ScenesBeforeTheLastMatch(const std::vector<std::string>& out) {
  const auto last_match = std::find(out.rbegin(), out.rend(), std::string(kMatchScene)).base();
  std::vector<std::string> scenes;
  std::copy_if(out.begin(), last_match, std::back_inserter(scenes),
               [](const std::string& line) { return StartsWith(line, "scene "); });
  return scenes;
}

struct TWithheldCase {
  const char* Name;
  int Guests;
  int Withholding;  // the peer whose last key records are lost: 0 the host
};

class SessionMatchEnd : public ::testing::TestWithParam<TWithheldCase> {};

// The peers still in the match step to its last frame on the records the first one out keeps
// sending from the menu: nobody is held until the room is given up, the first match ends alike
// on every peer, and all play the second.
TEST_P(SessionMatchEnd, ThePeersStillInTheMatchStepToItsEndAndPlayTheNext) {
  const TWithheldCase& c = GetParam();
  const TTwoMatchRoom room(c.Guests, c.Withholding);
  const std::vector<TPeer>& peers = room.Peers();
  ASSERT_EQ(peers.size(), static_cast<size_t>(c.Guests) + 1);
  const std::vector<std::string>& withholding = peers[static_cast<size_t>(c.Withholding)].Out;
  EXPECT_FALSE(LinesFrom(withholding, kMatchScene, "keys withheld at ").empty())
      << ::testing::PrintToString(withholding);
  for (size_t i = 0; i < peers.size(); ++i) {
    const std::vector<std::string>& out = peers[i].Out;
    // The waits for inputs, for the run's figures: a member stranded on the last frames shows
    // there as a long one.
    for (const std::string& line : LinesFrom(out, kMatchScene, "holds ")) {
      std::printf("peer %zu %s\n", i, line.c_str());
    }
    const std::string said = ::testing::PrintToString(
        std::vector<std::string>(out.end() - std::min(kLinesShown, std::ssize(out)), out.end()));
    EXPECT_TRUE(LinesFrom(out, kMatchScene, kInputsNeverCame).empty()) << "peer " << i << said;
    const std::vector<std::string> scenes = ScenesBeforeTheLastMatch(out);
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), kMatchScene), 2) << "peer " << i << said;
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), kCutScene), 0) << "peer " << i << said;
    EXPECT_EQ(LinesFrom(out, kMatchScene, kFirstMatchOver).size(), 1u) << "peer " << i << said;
    EXPECT_EQ(peers[i].Status, 0) << "peer " << i;
    EXPECT_EQ(out.empty() ? "" : out.back(), "done") << "peer " << i << said;
    // Each match's winner (the first's at its end, the second's at the peer's end) alike.
    EXPECT_EQ(LinesFrom(out, kMatchScene, "winner "),
              LinesFrom(peers[0].Out, kMatchScene, "winner "))
        << "peer " << i;
  }
  // Every frame of each match that any guest and the host both stepped is the same.
  for (const int match : {1, 2}) {
    const test::TPeerLog host = room.Log(0, match);
    for (size_t i = 1; i < peers.size(); ++i) {
      const test::TPeerLog log = room.Log(i, match);
      EXPECT_GT(test::CommonFrames(host, log), 0u) << "peer " << i << " match " << match;
      EXPECT_TRUE(test::DifferingFrames(host, log, 0, INT64_MAX).empty())
          << "peer " << i << " match " << match;
    }
  }
}

const TWithheldCase kWithheldCases[] = {
    {"TheHostOfTwoLeavesFirst", 1, 0},
    {"TheGuestOfTwoLeavesFirst", 1, 1},
    // The host's records carry the guests' inputs to each other.
    {"TheHostOfThreeLeavesFirst", 2, 0},
    {"AGuestOfThreeLeavesFirst", 2, 1},
};

INSTANTIATE_TEST_SUITE_P(, SessionMatchEnd, ::testing::ValuesIn(kWithheldCases),
                         [](const ::testing::TestParamInfo<TWithheldCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace qx
