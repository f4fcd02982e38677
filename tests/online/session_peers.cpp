// Two game peers, each the whole headless game in a process of its own, meet in a direct room
// on 127.0.0.1: the host builds the room by the connection menu on a free port, the guest
// joins it by the menu and the address page, and both walk the mode, team, versus and position
// selects in step into the same match.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/close_down.h"
#include "match/ball_rec.h"
#include "online/session/online_lock_step_glue.h"
#include "online/session_room.h"
#include "online/transport/key_send_thread.h"
#include "online/transport/net_msg.h"
#include "support/peer_log.h"
#include "support/peer_process.h"

namespace qx {
namespace {

using test::CutBeforeItsLastMatch;
using test::ExpectOneMatchThroughout;
using test::ExpectRanOnEveryInput;
using test::ExpectSameFrames;
using test::FreshFolder;
using test::Has;
using test::kFirstMatchOver;
using test::kLastFramesApart;
using test::kMatchFrames;
using test::kQuietLimit;
using test::kTwoMatches;
using test::kTwoMatchFrames;
using test::MatchCounters;
using test::PlayRoom;
using test::RoomAddressOf;
using test::SecondMatchOf;
using test::StartsWith;
using test::TJoinAnother;
using test::TPeerRun;
using test::TPeers;

constexpr char kHostSeed[] = "11";
constexpr char kGuestSeed[] = "777";
constexpr char kGuestKeys[] = "2";

std::vector<std::string> Joined(std::vector<std::string> args,
                                const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A host and a guest that quit when their input closes, each in a folder of its own and with its
// own extra options; the folders go with the pair.
struct TQuittingPair {
  explicit TQuittingPair(std::vector<std::string> guest_extra,
                         const std::vector<std::string>& host_extra = {})
      : host_dir(FreshFolder("host")),
        guest_dir(FreshFolder("guest")),
        host(QX_GAMEPEER, Joined({"--dir", host_dir.string(), "--host", "0", "--seed", kHostSeed,
                                  "--stdin-quit"},
                                 host_extra)),
        room(RoomAddressOf(host)) {
    if (room.empty()) {
      return;
    }
    std::vector<std::string> args = {"--dir",  guest_dir.string(), "--join",      room,
                                     "--seed", kGuestSeed,         "--stdin-quit"};
    args.insert(args.end(), guest_extra.begin(), guest_extra.end());
    guest = std::make_unique<test::TPeerProcess>(QX_GAMEPEER, args);
  }
  ~TQuittingPair() {
    std::error_code ec;
    std::filesystem::remove_all(host_dir, ec);
    std::filesystem::remove_all(guest_dir, ec);
  }
  std::filesystem::path host_dir;
  std::filesystem::path guest_dir;
  test::TPeerProcess host;
  std::string room;
  std::unique_ptr<test::TPeerProcess> guest;
};

TEST(SessionPeers, HostAndGuestMeetByTheMenusAndEnterTheSameMatch) {
  TQuittingPair pair({"--keys", kGuestKeys});
  ASSERT_NE(pair.guest, nullptr) << "the host never built its room";
  test::TPeerProcess& host = pair.host;
  test::TPeerProcess& guest = *pair.guest;
  // The host goes back to the connection menu when the guest's sync starts, then both walk
  // the selects into the match.
  for (test::TPeerProcess* peer : {&guest, &host}) {
    const auto match = peer->WaitFor([](const std::string& line) { return line == "scene 2"; });
    ASSERT_TRUE(match.has_value()) << "a peer never reached the match";
  }
  for (const std::string& line : host.Seen()) {
    EXPECT_FALSE(StartsWith(line, "error")) << line;
  }
  for (const std::string& line : guest.Seen()) {
    EXPECT_FALSE(StartsWith(line, "error")) << line;
  }
  EXPECT_EQ(guest.Finish(), 0);
  EXPECT_EQ(host.Finish(), 0);
}

// A player who swapped buttons 1 and 2 with the configuration tool while the game ran finds the
// new keys at work once in the room: the key it now confirms with reads as button 1 (not as
// button 2, which at the connection menu gives the join up), and the room goes on to its menus.
TEST(SessionPeers, KeysChangedWithTheToolSinceTheStartWorkInTheRoom) {
  TQuittingPair pair({"--tool-swaps-buttons"});
  ASSERT_NE(pair.guest, nullptr) << "the host never built its room";
  test::TPeerProcess& host = pair.host;
  test::TPeerProcess& guest = *pair.guest;
  ASSERT_TRUE(guest.WaitForPrefix("tool swapped buttons").has_value());
  const std::optional<std::string> read = guest.WaitForPrefix("room buttons");
  ASSERT_TRUE(read.has_value()) << "the guest never came into the room";
  EXPECT_EQ(*read, "room buttons 1") << "the room still plays by the keys of the start";
  EXPECT_TRUE(guest.WaitFor([](const std::string& line) { return line == "scene 12"; }))
      << "the guest's join did not go on to the room's menu";
  EXPECT_EQ(guest.Finish(), 0);
  EXPECT_EQ(host.Finish(), 0);
}

// ---- whole matches ----

constexpr int64_t kTriggerRunFrames = 3200;  // enough for both triggers and their repair
constexpr char kFaults[] = "loss=.05,dup=.05,reorder=.05,chunk=7,seed=";
constexpr int32_t kSnapshotTestAt = 600;  // a guest asks for the host's snapshot here
constexpr int32_t kPlayerShiftAt = 2000;  // and later (after the first jump) moves a player
constexpr int32_t kMismatchWithin = 20;   // frames from a trigger to the host holding
constexpr int32_t kHeldAtMost = 30;       // frames the host is held on loopback
constexpr int32_t kSnapshotJump = 1000;   // every member goes on 1000 frames later

// The sum over every message kind of the fault shim's count `what` ("kind 9: sent 10 dropped 1
// dup 0 ...; kind 10: ...").
long CountOf(const std::string& counts, const std::string& what) {
  std::istringstream in(counts);
  std::string word;
  long sum = 0;
  while (in >> word) {
    long n = 0;
    if (word == what && in >> n) {
      sum += n;
    }
  }
  return sum;
}

void ExpectWholeMatchInStep(int guests) {
  ExpectOneMatchThroughout(PlayRoom(guests, {}, kMatchFrames));
}

TEST(SessionPeers, TwoPeersPlayAWholeMatchInStep) {
  ExpectWholeMatchInStep(1);
}

TEST(SessionPeers, FourPeersPlayAWholeMatchInStep) {
  ExpectWholeMatchInStep(3);
}

TEST(SessionPeers, LossDuplicatesReorderingAndSplitStreamsStillEndTheMatchAlike) {
  std::vector<std::vector<std::string>> extra;
  for (int peer = 0; peer < 2; ++peer) {
    extra.push_back({"--net-faults", kFaults + std::to_string(peer + 1)});
  }
  const std::vector<TPeerRun> runs = PlayRoom(1, extra, kMatchFrames);
  ASSERT_EQ(runs.size(), 2u);
  for (const TPeerRun& r : runs) {
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out.back(), "done");
    // The shim did its work: it lost, doubled and reordered datagrams and split the stream.
    const std::string counts = r.Line("counts ");
    for (const char* kind : {"dropped", "dup", "reord", "split"}) {
      EXPECT_GT(CountOf(counts, kind), 0) << kind << ": " << counts;
    }
  }
  // Lost records are waited for and sent again: nothing parts the peers.
  ExpectOneMatchThroughout(runs);
}

// Heavier faults on every peer's sockets: a tenth of the datagrams lost and a tenth overtaken,
// each one 10 to 70 ms late, the stream cut in pieces of 1 to 3 bytes and one message in twenty
// held back 100 ms.
constexpr char kHeavyFaults[] =
    "loss=.1,reorder=.1,delay=10,jitter=60,chunk=3,stall=.05,stallms=100,seed=";
// A member's input reaches another guest over two such hops, often later than the input delay:
// the peers hold many passes for it, and each pass counts against a peer's frames.
constexpr int64_t kHeavyFaultFrames = 4 * kMatchFrames;

struct TRoomSize {
  const char* Name;
  int Guests;
};

const TRoomSize kRoomSizes[] = {{"RoomOfTwo", 1}, {"RoomOfFour", 3}};

class SessionPeersHeavyFaults : public ::testing::TestWithParam<TRoomSize> {};

// However late and out of order the records come, every peer steps each frame on every member's
// input of it, and the room ends one match alike.
TEST_P(SessionPeersHeavyFaults, EveryFrameIsSteppedOnItsInputsAndTheMatchEndsAlike) {
  const int guests = GetParam().Guests;
  std::vector<std::vector<std::string>> extra;
  for (int peer = 0; peer <= guests; ++peer) {
    extra.push_back({"--net-faults", kHeavyFaults + std::to_string(peer + 1)});
  }
  const std::vector<TPeerRun> runs = PlayRoom(guests, extra, kHeavyFaultFrames);
  ASSERT_EQ(runs.size(), static_cast<size_t>(guests + 1));
  for (size_t i = 0; i < runs.size(); ++i) {
    std::printf("late inputs: peer %zu %d, older records %d\n", i, runs[i].LateInputs(),
                runs[i].OlderRecords());
    // The shim did its work on every peer (a stall may miss the few messages of the stream).
    const std::string counts = runs[i].Line("counts ");
    for (const char* kind : {"dropped", "reord", "delayed", "split"}) {
      EXPECT_GT(CountOf(counts, kind), 0) << "peer " << i << " " << kind << ": " << counts;
    }
  }
  ExpectOneMatchThroughout(runs);
}

INSTANTIATE_TEST_SUITE_P(, SessionPeersHeavyFaults, ::testing::ValuesIn(kRoomSizes),
                         [](const ::testing::TestParamInfo<TRoomSize>& info) {
                           return std::string(info.param.Name);
                         });

// The frames at which the host's log shows each hold (mode 1), its length, and what follows.
struct THold {
  int64_t Before = 0;  // the last counter before the hold
  int64_t At = 0;      // the counter while held
  int32_t Frames = 0;  // frames held
  std::vector<int32_t> Modes;
};

std::vector<THold> Holds(const test::TPeerLog& log) {
  std::vector<THold> holds;
  int64_t before = 0;
  int32_t last_mode = 0;
  for (const test::TFrameLine& line : log.Lines) {
    if (line.Mode == 1 && last_mode != 1) {
      holds.push_back({before, line.Frame, 0, {0}});
    }
    if (!holds.empty() && line.Mode != holds.back().Modes.back() && holds.back().Modes.size() < 3) {
      holds.back().Modes.push_back(line.Mode);
    }
    if (line.Mode == 1) {
      ++holds.back().Frames;
    }
    if (line.Mode != 1) {
      before = line.Frame;
    }
    last_mode = line.Mode;
  }
  return holds;
}

// The counter jumps at the snapshot; the frame that finds the mismatch may have run catch-up
// steps before it (they come first in a frame), each a frame further.
void ExpectJumpedBySnapshot(const THold& h) {
  EXPECT_GE(h.At - h.Before, kSnapshotJump);
  EXPECT_LE(h.At - h.Before, kSnapshotJump + kLastFramesApart);
}

// The host resynchronised exactly `triggers` times, and every frame two peers logged is the
// same match, but for the frames from a trigger to the snapshot that repaired it.
void ExpectInStepBesideTheRepairs(const std::vector<TPeerRun>& runs, int triggers) {
  ExpectRanOnEveryInput(runs);
  EXPECT_EQ(runs[0].Resyncs(), triggers)
      << "one resynchronisation a trigger; the host said " << ::testing::PrintToString(runs[0].Out);
  for (size_t i = 1; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].Resyncs(), 0) << "only the host sends snapshots";
  }
  int64_t from = 0;
  for (const THold& h : Holds(runs[0].Log)) {
    ExpectSameFrames(runs, from, h.Before - kMismatchWithin);
    from = h.At + 1;
  }
  ExpectSameFrames(runs, from, INT64_MAX);
}

TEST(SessionPeers, EachTriggerIsRepairedByOneSnapshotFromTheHost) {
  // The guest asks for a snapshot (its snapshot test), then moves a player of its own.
  const std::vector<TPeerRun> runs = PlayRoom(1,
                                              {{"--room-lines"},
                                               {"--snapshot-test", std::to_string(kSnapshotTestAt),
                                                "--player-x", std::to_string(kPlayerShiftAt)}},
                                              kTriggerRunFrames);
  ASSERT_EQ(runs.size(), 2u);
  ExpectInStepBesideTheRepairs(runs, 2);
  const TPeerRun& host = runs[0];
  // The host's hash compare told the room window which member differed.
  const std::string compared = host.Line("room Hash_c:");  // "AGE ID:MEMBER"
  EXPECT_NE(compared.find(" ID:1"), std::string::npos) << ::testing::PrintToString(host.Out);
  const std::vector<THold> holds = Holds(host.Log);
  ASSERT_EQ(holds.size(), 2u);
  EXPECT_LE(holds[0].Before - kSnapshotTestAt, kMismatchWithin) << "the host saw the snapshot mark";
  for (size_t i = 0; i < holds.size(); ++i) {
    const THold& h = holds[i];
    ExpectJumpedBySnapshot(h);
    EXPECT_LE(h.Frames, kHeldAtMost) << "trigger " << i;
    EXPECT_EQ(h.Modes, (std::vector<int32_t>{0, 1, 2})) << "trigger " << i;
    // From the first frame after the release until the next trigger, one match on both peers.
    const int64_t until = i + 1 < holds.size() ? holds[i + 1].Before - kMismatchWithin : INT64_MAX;
    ExpectSameFrames(runs, h.At + 1, until);
  }
  EXPECT_TRUE(test::DifferingFrames(host.Log, runs[1].Log, 0, kSnapshotTestAt).empty())
      << "in step before the first trigger";
  // The mode goes back to 0 once the countdown after a release has run.
  EXPECT_EQ(host.Log.Lines.back().Mode, 0);
}

// The guest's phase lines ("phase P at L") from its first one at or after `from` on.
std::vector<int> PhasesFrom(const TPeerRun& run, int64_t from) {
  std::vector<int> phases;
  for (const std::string& l : run.Out) {
    if (StartsWith(l, "phase ") && test::NumberAfter(l, "at") >= from) {
      phases.push_back(test::NumberAfter(l, "phase"));
    }
  }
  return phases;
}

constexpr int32_t kLateDivergenceAt = 1200;  // the guest's clock runs out and a player moves
constexpr int kPlaying = 2;                  // the match phases as the peers print them
constexpr int kAfterWhistle = 3;

TEST(SessionPeers, ADivergenceAfterTheGuestsWhistleIsStillRepaired) {
  // The guest's match blows its whistle and moves a player at once: the host's snapshot comes
  // to a guest whose match is over, which must take it all the same and go on playing.
  const std::string at = std::to_string(kLateDivergenceAt);
  const std::vector<TPeerRun> runs =
      PlayRoom(1, {{}, {"--early-whistle", at, "--player-x", at, "--phases"}}, kMatchFrames);
  ASSERT_EQ(runs.size(), 2u);
  for (const TPeerRun& r : runs) {
    EXPECT_EQ(r.Status, 0);
    ASSERT_FALSE(r.Out.empty());
    EXPECT_EQ(r.Out.back(), "done") << ::testing::PrintToString(r.Out);
  }
  const TPeerRun& host = runs[0];
  // The guest was past its whistle, and the snapshot put its match back into play.
  const std::vector<int> phases = PhasesFrom(runs[1], kLateDivergenceAt);
  ASSERT_GE(phases.size(), 2u) << ::testing::PrintToString(runs[1].Out);
  EXPECT_EQ(phases[0], kAfterWhistle);
  EXPECT_EQ(phases[1], kPlaying);
  // The host was released, at once.
  const std::vector<THold> holds = Holds(host.Log);
  ASSERT_FALSE(holds.empty());
  EXPECT_LE(holds[0].Frames, kHeldAtMost);
  EXPECT_EQ(holds[0].Modes, (std::vector<int32_t>{0, 1, 2}));
  // One match to the end, with one result.
  ExpectInStepBesideTheRepairs(runs, 1);
  EXPECT_EQ(MatchCounters(runs[0]), MatchCounters(runs[1]));
}

constexpr int64_t kOneTriggerRunFrames = 1600;  // the menus, one trigger and its repair

TEST(SessionPeers, AResyncCompletesOnAReadOnlyProgramFolder) {
  // Both program folders cannot be written where the snapshot dumps go: the dumps are lost,
  // the resynchronisation is not. The guest moves a player of its own.
  const std::vector<TPeerRun> runs = PlayRoom(
      1, {{"--read-only-dir"}, {"--read-only-dir", "--player-x", std::to_string(kSnapshotTestAt)}},
      kOneTriggerRunFrames);
  ASSERT_EQ(runs.size(), 2u);
  for (const TPeerRun& r : runs) {
    EXPECT_EQ(r.Status, 0);
    EXPECT_FALSE(r.Line("dump failed ").empty()) << ::testing::PrintToString(r.Out);
  }
  const TPeerRun& host = runs[0];
  const std::vector<THold> holds = Holds(host.Log);
  ASSERT_FALSE(holds.empty());
  ExpectJumpedBySnapshot(holds[0]);
  EXPECT_LE(holds[0].Frames, kHeldAtMost);
  EXPECT_EQ(holds[0].Modes, (std::vector<int32_t>{0, 1, 2}));
  ASSERT_FALSE(runs[1].Log.Snapshots.empty());
  EXPECT_GT(runs[1].Log.Snapshots.rbegin()->first, holds[0].At) << "the guest played on";
  ExpectInStepBesideTheRepairs(runs, 1);
}

constexpr int32_t kCloseAt = 600;  // the guest's player closes the window in the match

TEST(SessionPeers, ClosingTheProgramInTheMatchRunsTheCloseDownAndSavesEveryFile) {
  const std::vector<TPeerRun> runs =
      PlayRoom(1, {{}, {"--close-at", std::to_string(kCloseAt)}}, kOneTriggerRunFrames);
  ASSERT_EQ(runs.size(), 2u);
  const TPeerRun& guest = runs[1];
  EXPECT_EQ(guest.Status, 0) << ::testing::PrintToString(guest.Out);
  ASSERT_FALSE(guest.Line("close at ").empty()) << ::testing::PrintToString(guest.Out);
  // Never straight out: the room is left over the stages, and the program ends at the last.
  const std::string closed = guest.Line("closed ");  // "after N frames stage S"
  ASSERT_FALSE(closed.empty()) << ::testing::PrintToString(guest.Out);
  const int frames = test::NumberAfter(closed, "after");
  EXPECT_GT(frames, 1) << closed;
  EXPECT_LE(frames, TCloseDown::kLastStage) << closed;
  EXPECT_GT(test::NumberAfter(closed, "stage"), TCloseDown::kLastStage) << closed;
  for (const char* file : {"qxcfg.vek", "qxoption.vek", "qxrecord.nk2"}) {
    EXPECT_NE(std::find(guest.Out.begin(), guest.Out.end(), std::string("saved ") + file),
              guest.Out.end())
        << file << ": " << ::testing::PrintToString(guest.Out);
  }
  // The other member sees it leave, as a guest whose program was killed.
  EXPECT_NE(std::find(runs[0].Out.begin(), runs[0].Out.end(), "scene 18"), runs[0].Out.end())
      << ::testing::PrintToString(runs[0].Out);
}

// ---- stalled and stopped peers ----

constexpr int32_t kStallAt = 900;             // well into play
constexpr std::chrono::seconds kStallFor{2};  // a machine that stalls, then goes on
// Held frames the stall gives at the least: a loaded machine passes a held frame in far more
// than a period, so this says only that the host waited through the stall.
constexpr int kHeldAtLeast = 10;
constexpr char kLossOnly[] = "loss=.05,seed=";  // the fault shim's loss alone

// The guest stalls mid-match and goes on: the host waits for its inputs, nobody
// resynchronises, and both end the same match.
void ExpectAStallIsWaitedOut(const std::string& faults) {
  std::vector<std::vector<std::string>> extra(2);
  for (int peer = 0; peer < 2 && !faults.empty(); ++peer) {
    extra[static_cast<size_t>(peer)] = {"--net-faults", faults + std::to_string(peer + 1)};
  }
  extra[1].insert(extra[1].end(), {"--mark-at", std::to_string(kStallAt)});
  bool stalled = false;
  const std::vector<TPeerRun> runs = PlayRoom(1, extra, kMatchFrames, [&](TPeers& peers, auto&) {
    test::TPeerProcess& guest = *peers[1];
    if (!guest.WaitForPrefix("mark at ", kQuietLimit)) {
      return;
    }
    guest.Stop();
    // The stall is what is tested: its length is the machine's, not a guess at the game's.
    std::this_thread::sleep_for(kStallFor);
    guest.Continue();
    stalled = true;
  });
  ASSERT_TRUE(stalled) << "the guest never reached the frame of the stall";
  ASSERT_EQ(runs.size(), 2u);
  ExpectOneMatchThroughout(runs);
  EXPECT_GE(test::HoldFigures(runs[0].Out).Longest, kHeldAtLeast) << "the host waited";
}

TEST(SessionPeers, AStalledGuestIsWaitedForAndTheMatchEndsAlike) {
  ExpectAStallIsWaitedOut("");
}

TEST(SessionPeers, AStalledGuestIsWaitedForThroughLossAndTheMatchEndsAlike) {
  ExpectAStallIsWaitedOut(kLossOnly);
}

// A member that stops in the match, and what the other's room log says once it gives the room up.
struct TLostMember {
  const char* What;
  bool Host;         // the host stops (else the guest)
  const char* Line;  // the room log's line at the other peer
};

// One member stops for good in the match (its connection stays open): once it has been silent
// for the limit, the other reaches the disconnect screen and says whom it lost.
TEST(SessionPeers, AMemberStoppedForGoodSendsTheOtherToTheDisconnectScreen) {
  const TLostMember cases[] = {
      {"the guest stops", false, "room 応答がありません ID:1"},
      {"the host stops", true, "room 応答がありません ID:0"},
  };
  for (const TLostMember& c : cases) {
    const std::vector<std::string> mark = {"--room-lines", "--mark-at", std::to_string(kStallAt)};
    TQuittingPair pair(Joined({"--keys", kGuestKeys}, mark), mark);
    ASSERT_NE(pair.guest, nullptr) << c.What << ": the host never built its room";
    test::TPeerProcess& stopped = c.Host ? pair.host : *pair.guest;
    test::TPeerProcess& other = c.Host ? *pair.guest : pair.host;
    ASSERT_TRUE(stopped.WaitForPrefix("mark at ", kQuietLimit)) << c.What;
    stopped.Stop();
    EXPECT_TRUE(other.WaitFor([&](const std::string& line) { return line == c.Line; }))
        << c.What << ": " << ::testing::PrintToString(other.Seen());
    EXPECT_TRUE(other.WaitFor([](const std::string& line) { return line == "scene 18"; }))
        << c.What << ": " << ::testing::PrintToString(other.Seen());
    stopped.Kill();
    other.Kill();
  }
}

// ---- a player who comes while the match is played ----

constexpr int32_t kNewcomerAt = 600;  // the host's match frame at which a third player joins
// The host's room log as the newcomer, in the room, asks for its start.
constexpr char kNewcomerAsks[] = "room なんかきた:102 ID:2 ";
// The host's room log, had it waited for the newcomer's input or judged its silence.
constexpr char kNewcomerWaitedFor[] = "room 入力待ち ID:2";
constexpr char kNewcomerSilent[] = "room 応答がありません ID:2";

// A third player joins the room of two at one moment of their match (the moments come from what
// the peers say; one of the two is held where it says so until the newcomer asked for its start).
struct TJoinMoment {
  const char* Name;
  std::vector<std::string> Host;  // the host's options besides two matches and its room lines
  std::vector<std::string> Guest;
  const char* HostSaid;   // the host's line before the join
  const char* GuestSaid;  // the guest's, or null
  int Held;               // the peer held until the newcomer asked (kNobodyHeld: none)
};

constexpr int kHostPeer = 0;
constexpr int kGuestPeer = 1;
constexpr int kNobodyHeld = -1;
const std::string kPosSelectScene = "15";
const std::string kMatchScene = "2";

const TJoinMoment kJoinMoments[] = {
    {"BeforeTheHostEntersTheMatch",
     {"--hold-at-scene", kPosSelectScene},
     {},
     "held at scene 15",
     nullptr,
     kHostPeer},
    {"AfterTheHostBeforeTheGuest",
     {},
     {"--hold-at-scene", kMatchScene},
     "scene 2",
     "held at scene 2",
     kGuestPeer},
    {"AfterBoth", {}, {}, "scene 2", "scene 2", kNobodyHeld},
    {"MidMatch", {"--mark-at", std::to_string(kNewcomerAt)}, {}, "mark at ", nullptr, kNobodyHeld},
};

class SessionPeersJoin : public ::testing::TestWithParam<TJoinMoment> {};

// The two play their match to the end alike, neither waiting for the newcomer's inputs nor
// judging its silence, and the room stays open; the newcomer is started once the match is over
// and plays the room's next match in step with both.
TEST_P(SessionPeersJoin, ANewcomerPlaysTheRoomsNextMatchInStepWithBoth) {
  const TJoinMoment& moment = GetParam();
  std::vector<std::string> host_args = {"--matches", kTwoMatches, "--room-lines"};
  host_args.insert(host_args.end(), moment.Host.begin(), moment.Host.end());
  std::vector<std::string> guest_args = {"--matches", kTwoMatches};
  guest_args.insert(guest_args.end(), moment.Guest.begin(), moment.Guest.end());
  bool said = false;
  bool asked = false;
  std::string first_over;
  const std::vector<TPeerRun> runs = PlayRoom(
      1, {host_args, guest_args}, kTwoMatchFrames, [&](TPeers& peers, const TJoinAnother& join) {
        test::TPeerProcess& host = *peers[kHostPeer];
        said = host.WaitForPrefix(moment.HostSaid, kQuietLimit).has_value() &&
               (moment.GuestSaid == nullptr ||
                peers[kGuestPeer]->WaitForPrefix(moment.GuestSaid, kQuietLimit).has_value());
        if (!said) {
          return;
        }
        join({});
        // The host's own lines, in order: the newcomer asked for its start, then the match ended.
        asked = host.WaitForPrefix(kNewcomerAsks, kQuietLimit).has_value();
        if (moment.Held != kNobodyHeld) {
          peers[static_cast<size_t>(moment.Held)]->Command("go");
        }
        // A whole match may pass without a line.
        first_over = host.WaitForPrefix(kFirstMatchOver, kQuietLimit).value_or("the host ended");
      });
  ASSERT_EQ(runs.size(), 3u);
  ASSERT_TRUE(said) << ::testing::PrintToString(runs[0].Out);
  EXPECT_TRUE(asked) << ::testing::PrintToString(runs[0].Out);
  EXPECT_EQ(first_over, kFirstMatchOver)
      << "the room closed: " << ::testing::PrintToString(runs[0].Out);
  for (const TPeerRun& r : runs) {
    EXPECT_FALSE(CutBeforeItsLastMatch(r.Out)) << ::testing::PrintToString(r.Out);
  }
  EXPECT_FALSE(Has(runs[0].Out, kNewcomerWaitedFor));
  EXPECT_FALSE(Has(runs[0].Out, kNewcomerSilent));
  // The first match: the two who started it, alike to its end.
  ExpectOneMatchThroughout({runs[0], runs[1]});
  // The next: all three, the newcomer's first.
  ExpectOneMatchThroughout({SecondMatchOf(runs[0]), SecondMatchOf(runs[1]), runs[2]});
}

INSTANTIATE_TEST_SUITE_P(, SessionPeersJoin, ::testing::ValuesIn(kJoinMoments),
                         [](const ::testing::TestParamInfo<TJoinMoment>& info) {
                           return std::string(info.param.Name);
                         });

// ---- a member heard from whose inputs never come ----

// The last lines a peer printed: what it did just before a wait for it failed.
std::vector<std::string> LastLines(const std::vector<std::string>& lines) {
  constexpr size_t kShown = 24;
  return {lines.end() - static_cast<std::ptrdiff_t>(std::min(kShown, lines.size())), lines.end()};
}

// Limits below the game's, so the rule is seen sooner: the silence limit well above the key-send
// thread's keep-alive, which keeps the held member heard, and above the pauses of a peer on two
// cores that every test keeps busy; the two together still well below the game's silence limit.
constexpr int64_t kShortSilenceMs = 8000;
constexpr int64_t kShortMarginMs = 2000;

// One member stops stepping in the match (at its frame kStallAt) but its program runs on and
// repeats its last record: the other is held on one frame, hears it all the while, and once
// held for the silence limit and the margin gives the room up as for a lost member.
TEST(SessionPeers, AMemberHeardFromWhoseInputsNeverComeSendsTheOtherToTheDisconnectScreen) {
  const TLostMember cases[] = {
      {"the guest holds", false, "room 入力が届きません ID:1 "},
      {"the host holds", true, "room 入力が届きません ID:0 "},
  };
  for (const TLostMember& c : cases) {
    const std::vector<std::string> limits = {"--room-lines", "--silence-ms",
                                             std::to_string(kShortSilenceMs), "--hold-margin-ms",
                                             std::to_string(kShortMarginMs)};
    const std::vector<std::string> held_too =
        Joined(limits, {"--hold-at", std::to_string(kStallAt)});
    TQuittingPair pair(Joined({"--keys", kGuestKeys}, c.Host ? limits : held_too),
                       c.Host ? held_too : limits);
    ASSERT_NE(pair.guest, nullptr) << c.What << ": the host never built its room";
    test::TPeerProcess& held = c.Host ? pair.host : *pair.guest;
    test::TPeerProcess& other = c.Host ? *pair.guest : pair.host;
    EXPECT_TRUE(held.WaitForPrefix("held at ", kQuietLimit))
        << c.What << ": " << ::testing::PrintToString(LastLines(held.Seen()));
    const std::optional<std::string> gone = other.WaitForPrefix(c.Line);
    ASSERT_TRUE(gone.has_value()) << c.What << ": "
                                  << ::testing::PrintToString(LastLines(other.Seen()));
    // Held no shorter than the limits given, and not up to the game's own: they lie 10 s
    // apart, further than any load delays one pass of the room.
    const int held_ms = test::NumberAfter(*gone, "待ち時間");
    EXPECT_GE(held_ms, kShortSilenceMs + kShortMarginMs) << *gone;
    constexpr TLockStepLimits kGames{};
    EXPECT_LT(held_ms, kGames.SilenceMs + kGames.HoldMarginMs) << *gone;
    EXPECT_TRUE(other.WaitFor([](const std::string& line) { return line == "scene 18"; }))
        << c.What << ": " << ::testing::PrintToString(other.Seen());
    for (const std::string& line : other.Seen()) {
      EXPECT_FALSE(StartsWith(line, "room 応答がありません"))
          << c.What << ": the held peer was heard";
    }
    held.Kill();
    other.Kill();
  }
}

// ---- targeted losses ----

constexpr int32_t kGuestWaitsAtMost = 200;  // frames a guest stays held after a lost release

TEST(SessionPeers, ALostSyncStartIsSentAgain) {
  ExpectInStepBesideTheRepairs(PlayRoom(1, {{"--drop", "kind=5,op=5,nth=1"}}, kTriggerRunFrames),
                               0);
}

TEST(SessionPeers, ALostEndOfThePingSeriesStillStartsTheRoom) {
  ExpectInStepBesideTheRepairs(PlayRoom(1, {{"--drop", "kind=5,op=3,nth=1"}}, kTriggerRunFrames),
                               0);
}

TEST(SessionPeers, AGuestWhoseReleaseWasLostReportsReadyAgainAndIsReleased) {
  const std::vector<TPeerRun> runs = PlayRoom(
      1, {{"--drop", "kind=5,op=8,nth=1"}, {"--snapshot-test", std::to_string(kSnapshotTestAt)}},
      kTriggerRunFrames);
  ExpectInStepBesideTheRepairs(runs, 1);
  const std::vector<THold> guest_holds = Holds(runs[1].Log);
  ASSERT_FALSE(guest_holds.empty());
  EXPECT_LE(guest_holds.front().Frames, kGuestWaitsAtMost);
}

// A run of the host's key records is lost well into play: its frames' records, then the ones it
// sends again while it waits. The guest soon lacks the host's inputs and waits; the host, once it
// is the ahead limit past the guest's last input, waits too; only the newest records each sends
// again while held carry the room on. They must do so long before the silence limit: the room
// plays on, and the match ends alike.
constexpr int kLostRunFrom = 600;  // the host's key-record message that starts the run
// Lost in a row: as many as the key-send thread's keep-alive sends in twice the silence limit. The
// host's records before it waits take far less than half of them, so a host that sent again
// only at the keep-alive would leave the guest without a word past the limit.
constexpr int kLostRun = 40;
// The room log's line of a peer that judged a member silent and ended the room.
constexpr char kJudgedSilent[] = "room 応答がありません";
static_assert(kLostRun * TKeySendThread::kKeepAlive >
                  2 * std::chrono::milliseconds(TLockStepLimits{}.SilenceMs),
              "the keep-alive alone would not carry the room through the run");

TEST(SessionPeers, ARunOfLostKeyRecordsWhileBothWaitIsSentAgainAndTheMatchEndsAlike) {
  std::vector<std::string> host;
  for (int nth = kLostRunFrom; nth < kLostRunFrom + kLostRun; ++nth) {
    host.insert(host.end(), {"--drop", "kind=" + std::to_string(nmKeysToGuests) +
                                           ",nth=" + std::to_string(nth)});
  }
  host.push_back("--room-lines");
  const std::vector<TPeerRun> runs = PlayRoom(1, {host, {"--room-lines"}}, kMatchFrames);
  ASSERT_EQ(runs.size(), 2u);
  ExpectOneMatchThroughout(runs);
  EXPECT_EQ(CountOf(runs[0].Line("counts "), "dropped"), kLostRun) << "the whole run was lost";
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_TRUE(runs[i].Line(kJudgedSilent).empty())
        << "peer " << i << " judged the other silent: " << ::testing::PrintToString(runs[i].Out);
  }
}

TEST(SessionPeers, AHostWhoseSnapshotsNeverArriveGivesTheRoomUp) {
  // Every snapshot the host sends is lost: after its last try it closes the room.
  std::vector<std::string> host;
  for (int nth = 1; nth <= TOnlineLockStepGlue::kMaxSnapshotResends + 1; ++nth) {
    host.insert(host.end(), {"--drop", "kind=6,nth=" + std::to_string(nth)});
  }
  const std::vector<TPeerRun> runs =
      // The room closes once the last try times out; a loaded machine's slow menus must not
      // end the run first.
      PlayRoom(1, {host, {"--snapshot-test", std::to_string(kSnapshotTestAt)}}, kMatchFrames);
  ASSERT_EQ(runs.size(), 2u);
  for (const TPeerRun& r : runs) {
    EXPECT_NE(std::find(r.Out.begin(), r.Out.end(), "scene 18"), r.Out.end())
        << "the disconnect screen: " << ::testing::PrintToString(r.Out);
  }
}

TEST(SessionPeers, AGuestKilledInTheMatchSendsTheHostToTheDisconnectScreen) {
  const std::filesystem::path host_dir = FreshFolder("host");
  const std::filesystem::path guest_dir = FreshFolder("guest");
  test::TPeerProcess host(QX_GAMEPEER, {"--dir", host_dir.string(), "--host", "0"});
  const std::string room = RoomAddressOf(host);
  ASSERT_FALSE(room.empty());
  test::TPeerProcess guest(QX_GAMEPEER, {"--dir", guest_dir.string(), "--join", room, "--seed",
                                         kGuestSeed, "--keys", kGuestKeys, "--stdin-quit"});
  for (test::TPeerProcess* peer : {&guest, &host}) {
    ASSERT_TRUE(peer->WaitFor([](const std::string& line) { return line == "scene 2"; }));
  }
  guest.Kill();
  EXPECT_TRUE(host.WaitFor([](const std::string& line) { return line == "scene 18"; }))
      << ::testing::PrintToString(host.Seen());
  host.Kill();  // it waits at the disconnect screen: that is what was to be seen
  std::error_code ec;
  std::filesystem::remove_all(host_dir, ec);
  std::filesystem::remove_all(guest_dir, ec);
}
}  // namespace
}  // namespace qx
