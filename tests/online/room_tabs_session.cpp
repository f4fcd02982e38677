// Three game peers, each the whole game with its room window, in a direct room on 127.0.0.1:
// the host and the first guest meet, the second guest comes once the two are in step at the
// mode select (the host starts it there, late), and every room window lists all three members,
// each record tab showing that member's own record. The host then closes the room, the same
// three programs meet again in a new one, and every window shows the same. Pictures of the
// three windows on both visits land in shots/roomtabs/ of the working folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "server/support/room_port.h"
#include "support/fresh_folder.h"
#include "support/peer_process.h"

namespace qx {
namespace {

const std::filesystem::path kShots = std::filesystem::absolute("shots/roomtabs");

// Each member's name and the matches its record says it played (half of them won).
struct TMember {
  const char* Name;
  int Played;
};
constexpr TMember kHost = {"hostman", 9};
constexpr TMember kGuestOne = {"guestone", 5};
constexpr TMember kGuestTwo = {"guesttwo", 3};
const TMember kMembers[] = {kHost, kGuestOne, kGuestTwo};

// A peer's frames between two "frames N" lines, and the frames a window is given to show a
// member's record once the member is in: far more than a record takes over loopback, counted
// in the peer's own frames, so a slow machine only makes the wait longer.
constexpr int kSayEvery = 60;
constexpr int kWindowFrames = 1800;
// Every peer's own bound on its run: both visits and their waits fit many times over.
constexpr char kMaxFrames[] = "40000";
// The joins a guest may need: the second visit's first tries may come before the host's new
// room is open.
constexpr char kJoins[] = "8";
constexpr char kModeSelect[] = "scene 12";
constexpr char kWindowLine[] = "room window ";

// What a room window shows: its member list and its record tabs with their records, each in
// the order of the members' places. Members come in whatever order their joins land, so two
// windows are compared by what they hold: each part sorted.
struct TRoomShown {
  std::vector<std::string> List;
  std::vector<std::string> Tabs;
  bool operator==(const TRoomShown&) const = default;
};

// The window line "room window list NAME... tabs NAME:M/W...", read as what it shows.
TRoomShown ShownBy(const std::string& line) {
  TRoomShown shown;
  std::istringstream words(line);
  std::string word;
  std::vector<std::string>* part = nullptr;
  while (words >> word) {
    if (word == "list") {
      part = &shown.List;
    } else if (word == "tabs") {
      part = &shown.Tabs;
    } else if (part != nullptr) {
      part->push_back(word);
    }
  }
  std::sort(shown.List.begin(), shown.List.end());
  std::sort(shown.Tabs.begin(), shown.Tabs.end());
  return shown;
}

// What every room window shows once all three are in: each member, and each member's tab with
// its record.
TRoomShown FullRoom() {
  std::string line = "room window list";
  std::string tabs = " tabs";
  for (const TMember& m : kMembers) {
    line += std::string(" ") + m.Name;
    tabs += std::string(" ") + m.Name + ":" + std::to_string(m.Played) + "/" +
            std::to_string(m.Played / 2);
  }
  return ShownBy(line + tabs);
}

std::filesystem::path FreshFolder(const std::string& name) {
  return test::FreshFolder("qxtabs", name);
}

// One member's game: its folder, with the room window shown and reported.
struct TPeer {
  TPeer(const TMember& member, std::vector<std::string> route)
      : member(member), dir(FreshFolder(member.Name)) {
    std::vector<std::string> args = {"--dir",         dir.string(),
                                     "--name",        member.Name,
                                     "--played",      std::to_string(member.Played),
                                     "--room-window", "--stdin-quit",
                                     "--say-frames",  std::to_string(kSayEvery),
                                     "--max-frames",  kMaxFrames};
    args.insert(args.end(), route.begin(), route.end());
    process = std::make_unique<test::TPeerProcess>(QX_GAMEPEER, args);
  }
  ~TPeer() {
    process.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  const TMember& member;
  std::filesystem::path dir;
  std::unique_ptr<test::TPeerProcess> process;
};

// Whether the peer's room window came to show the full room within kWindowFrames of its frames.
bool ShowsTheFullRoom(TPeer& peer) {
  const TRoomShown full = FullRoom();
  const auto is_full = [&](const std::string& l) {
    return l.starts_with(kWindowLine) && ShownBy(l) == full;
  };
  int frames_seen = 0;
  const std::optional<std::string> line = peer.process->WaitFor([&](const std::string& l) {
    frames_seen += l.starts_with("frames ") ? kSayEvery : 0;
    return is_full(l) || frames_seen > kWindowFrames;
  });
  return line && is_full(*line);
}

// What the peer's room window showed last, as the peer said.
std::string LastWindowLine(const TPeer& peer) {
  const std::vector<std::string>& seen = peer.process->Seen();
  const auto last = std::find_if(seen.rbegin(), seen.rend(),
                                 [](const std::string& l) { return l.starts_with(kWindowLine); });
  return last != seen.rend() ? *last : "nothing";
}

// The peer's last lines, for a failure's message.
std::string LastLines(const TPeer& peer) {
  constexpr size_t kLines = 25;
  const std::vector<std::string>& seen = peer.process->Seen();
  std::string lines;
  for (size_t i = seen.size() > kLines ? seen.size() - kLines : 0; i < seen.size(); ++i) {
    lines += "\n  " + seen[i];
  }
  return lines;
}

// Pictures of the peer's room window as visit_<visit>_<name>_*.png.
void Shoot(TPeer& peer, int visit) {
  const std::string prefix =
      (kShots / ("visit" + std::to_string(visit) + "_" + peer.member.Name)).string();
  peer.process->Command("shoot " + prefix);
  EXPECT_TRUE(peer.process->WaitForPrefix("shot ").has_value()) << peer.member.Name;
}

void ExpectEveryWindowFull(std::vector<std::unique_ptr<TPeer>>& peers, int visit) {
  for (const std::unique_ptr<TPeer>& peer : peers) {
    EXPECT_TRUE(ShowsTheFullRoom(*peer)) << "visit " << visit << ", " << peer->member.Name
                                         << "'s room window shows: " << LastWindowLine(*peer)
                                         << "; its last lines:" << LastLines(*peer);
    Shoot(*peer, visit);
  }
}

TEST(RoomTabs, EveryWindowShowsEveryMembersTabWithItsRecordOnEveryVisit) {
  std::filesystem::create_directories(kShots);
  const uint16_t port = qxlobby::testing::FreeRoomPort();
  ASSERT_NE(port, 0);
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const std::vector<std::string> guest_route = {"--join", address, "--joins", kJoins};
  std::vector<std::unique_ptr<TPeer>> peers;
  // The host never starts a match: the room is never full (room for four, three come).
  peers.push_back(std::make_unique<TPeer>(
      kHost, std::vector<std::string>{"--host", std::to_string(port), "--members", "4"}));
  ASSERT_TRUE(peers[0]->process->WaitForPrefix("visit 1").has_value());
  peers.push_back(std::make_unique<TPeer>(kGuestOne, guest_route));
  ASSERT_TRUE(peers[1]->process->WaitForPrefix(kModeSelect).has_value())
      << "the first guest never came to the mode select";
  // Host and first guest are in step: the second guest is started late, by the host's mode
  // select, after both sent their records.
  peers.push_back(std::make_unique<TPeer>(kGuestTwo, guest_route));
  ASSERT_TRUE(peers[2]->process->WaitForPrefix(kModeSelect).has_value())
      << "the second guest never came to the mode select";
  ExpectEveryWindowFull(peers, 1);

  // The host closes the room: everyone goes back to the connection menu, the host makes a new
  // room on the same port, and both guests enter it again.
  peers[0]->process->Command("leave");
  for (const std::unique_ptr<TPeer>& peer : peers) {
    ASSERT_TRUE(peer->process->WaitForPrefix("visit 2").has_value()) << peer->member.Name;
  }
  ExpectEveryWindowFull(peers, 2);
}

}  // namespace
}  // namespace qx
