// Newcomers who leave a room before the host started them: a player who joins while the room's
// match is played waits at the connection menu, outside the match, and may go again (its
// program ends, is killed, or the player gives the join up) at any moment. The members who play
// go on as if it had never come: the match ends alike for all of them, and a newcomer who stays
// plays the room's next match in step with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "online/session_room.h"
#include "support/peer_process.h"

namespace qx {
namespace {

using test::CutBeforeItsLastMatch;
using test::ExpectOneMatchThroughout;
using test::Has;
using test::kFirstMatchOver;
using test::kMatchFrames;
using test::kQuietLimit;
using test::kTwoMatches;
using test::kTwoMatchFrames;
using test::PlayRoom;
using test::SecondMatchOf;
using test::StartsWith;
using test::TJoinAnother;
using test::TPeerProcess;
using test::TPeerRun;
using test::TPeers;

constexpr size_t kHostPeer = 0;
constexpr size_t kGuestPeer = 1;
constexpr size_t kFirstNewcomer = 2;
// The host's room log: an entry taken, a newcomer asking for its start, a member gone.
constexpr char kEntryTaken[] = "room 接続開始";
// (Each newcomer of a room of two is given the first free place, the third.)
constexpr char kAsksForItsStart[] = "room なんかきた:102 ID:2 ";
constexpr char kSecondAsksForItsStart[] = "room なんかきた:102 ID:3 ";
constexpr char kSomeoneLeft[] = "room だれかさった";
constexpr char kMatchScene[] = "scene 2";
constexpr int32_t kMidMatch = 900;  // the host's match frame from which the later ones come
constexpr char kQuitCommand[] = "quit";
constexpr char kBackCommand[] = "back";

// How a newcomer goes.
enum class TLeave { kQuits, kKilled, kGivesUp };

struct TNewcomer {
  const char* What;
  const char* HostSaid;  // the host's line after which it goes
  TLeave Leave;
};

// The newcomer that joined last goes as `leave` says; false when it was already gone.
bool Leave(TPeerProcess& newcomer, TLeave leave) {
  switch (leave) {
    case TLeave::kQuits:
      newcomer.Command(kQuitCommand);
      return true;
    case TLeave::kKilled:
      newcomer.Kill();
      return true;
    case TLeave::kGivesUp:
      newcomer.Command(kBackCommand);
      return newcomer.WaitForPrefix(kBackCommand, kQuietLimit).has_value();
  }
  return false;
}

// The last scene line a peer printed.
std::string LastScene(const std::vector<std::string>& out) {
  const auto last = std::find_if(
      out.rbegin(), out.rend(), [](const std::string& line) { return StartsWith(line, "scene "); });
  return last == out.rend() ? std::string() : *last;
}

// A room of two plays its match; newcomers come one after another, at its start and later on,
// and each goes again at another moment and in another way. Host and guest play on and end the
// match alike.
TEST(SessionNewcomers, NewcomersWhoLeaveLeaveTheMatchToTheOthers) {
  const TNewcomer newcomers[] = {
      {"quits once its entry was taken", kEntryTaken, TLeave::kQuits},
      {"is killed once it asked for its start", kAsksForItsStart, TLeave::kKilled},
      {"gives the join up once it asked for its start", kAsksForItsStart, TLeave::kGivesUp},
  };
  size_t gone = 0;
  std::string host_scene;
  const std::vector<TPeerRun> runs =
      PlayRoom(1, {{"--room-lines", "--mark-at", std::to_string(kMidMatch)}}, kMatchFrames,
               [&](TPeers& peers, const TJoinAnother& join) {
                 TPeerProcess& host = *peers[kHostPeer];
                 if (!host.WaitFor([](const std::string& line) { return line == kMatchScene; })) {
                   return;
                 }
                 for (const TNewcomer& n : newcomers) {
                   SCOPED_TRACE(n.What);
                   if (gone == 1 && !host.WaitForPrefix("mark at ", kQuietLimit)) {
                     return;  // the first at the match's start, the others well into it
                   }
                   join({"--stdin-quit"});
                   TPeerProcess& newcomer = *peers.back();
                   if (!host.WaitForPrefix(n.HostSaid, kQuietLimit) || !Leave(newcomer, n.Leave) ||
                       !host.WaitForPrefix(kSomeoneLeft, kQuietLimit)) {
                     return;
                   }
                   newcomer.Command(kQuitCommand);  // one that gave the join up ends now
                   ++gone;
                 }
                 host_scene = LastScene(host.Seen());
               });
  ASSERT_GE(runs.size(), kFirstNewcomer);
  EXPECT_EQ(gone, std::size(newcomers)) << ::testing::PrintToString(runs[kHostPeer].Out);
  EXPECT_EQ(host_scene, kMatchScene) << "every newcomer came and went while the match ran";
  // Both played the match to its whistle (a peer that ends first may send the other, past it,
  // to the disconnect screen): the newcomers cut nothing.
  ExpectOneMatchThroughout({runs[kHostPeer], runs[kGuestPeer]});
}

// Two players join just as the match begins (the host in it, the guest held at its start); both
// ask for their start, then one is killed. The match goes on and ends alike for host and guest,
// and the one who stayed plays the room's next match in step with both.
TEST(SessionNewcomers, OfTwoJoinersAtTheMatchStartOneLeavesAndTheOtherPlaysTheNextMatch) {
  const std::vector<std::string> host_args = {"--matches", kTwoMatches, "--room-lines"};
  const std::vector<std::string> guest_args = {"--matches", kTwoMatches, "--hold-at-scene", "2"};
  bool asked = false;
  bool left = false;
  std::string first_over;
  const std::vector<TPeerRun> runs = PlayRoom(
      1, {host_args, guest_args}, kTwoMatchFrames, [&](TPeers& peers, const TJoinAnother& join) {
        TPeerProcess& host = *peers[kHostPeer];
        if (!host.WaitFor([](const std::string& line) { return line == kMatchScene; }) ||
            !peers[kGuestPeer]->WaitForPrefix("held at scene 2", kQuietLimit)) {
          return;
        }
        join({"--stdin-quit"});
        join({});
        bool first = false;
        bool second = false;
        asked = host.WaitFor([&](const std::string& line) {
                      first = first || StartsWith(line, kAsksForItsStart);
                      second = second || StartsWith(line, kSecondAsksForItsStart);
                      return first && second;
                    })
                    .has_value();
        if (asked) {
          peers[kFirstNewcomer]->Kill();
          left = host.WaitForPrefix(kSomeoneLeft, kQuietLimit).has_value();
        }
        peers[kGuestPeer]->Command("go");
        // A whole match may pass without a line.
        first_over = host.WaitForPrefix(kFirstMatchOver, kQuietLimit).value_or("the host ended");
      });
  ASSERT_EQ(runs.size(), 4u);
  ASSERT_TRUE(asked) << ::testing::PrintToString(runs[kHostPeer].Out);
  EXPECT_TRUE(left) << ::testing::PrintToString(runs[kHostPeer].Out);
  EXPECT_EQ(first_over, kFirstMatchOver)
      << "the room closed: " << ::testing::PrintToString(runs[kHostPeer].Out);
  const TPeerRun& stayed = runs[kFirstNewcomer + 1];
  for (const TPeerRun* r : {&runs[kHostPeer], &runs[kGuestPeer], &stayed}) {
    EXPECT_FALSE(CutBeforeItsLastMatch(r->Out)) << ::testing::PrintToString(r->Out);
  }
  // The first match: the two who started it, alike to its end.
  ExpectOneMatchThroughout({runs[kHostPeer], runs[kGuestPeer]});
  // The next: the three who stayed, the newcomer's first.
  ExpectOneMatchThroughout(
      {SecondMatchOf(runs[kHostPeer]), SecondMatchOf(runs[kGuestPeer]), stayed});
}

}  // namespace
}  // namespace qx
