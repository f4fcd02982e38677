#include "online/session_room.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "match/ball_rec.h"
#include "support/fresh_folder.h"

namespace qx::test {

namespace {

// Each peer logs every frame it stepped: up to the last frame both stepped, each stepped every
// frame the other did (so the hashes are compared on all of them).
void ExpectEveryFrameOnBoth(const TPeerLog& host, const TPeerLog& peer, size_t i) {
  ASSERT_FALSE(host.Snapshots.empty() || peer.Snapshots.empty()) << "peer " << i;
  const int64_t last = std::min(host.Snapshots.rbegin()->first, peer.Snapshots.rbegin()->first);
  const std::vector<int64_t> host_only = FramesMissing(host, peer, last);
  const std::vector<int64_t> peer_only = FramesMissing(peer, host, last);
  EXPECT_TRUE(host_only.empty()) << "peer " << i << " never stepped " << host_only.size()
                                 << " frames of the host's, the first " << host_only.front();
  EXPECT_TRUE(peer_only.empty()) << "the host never stepped " << peer_only.size()
                                 << " frames of peer " << i << "'s, the first "
                                 << peer_only.front();
}

}  // namespace

std::filesystem::path FreshFolder(const std::string& name) {
  return test::FreshFolder("qxpeer", name);
}

bool StartsWith(const std::string& line, const std::string& prefix) {
  return line.rfind(prefix, 0) == 0;
}

// The address a guest joins the host's room by, from the host's "room port N" line; empty when
// the host never made its room.
std::string RoomAddressOf(TPeerProcess& host) {
  const std::optional<std::string> made = host.WaitForPrefix("room port ");
  const int port = made ? NumberAfter(*made, "port") : 0;
  return port > 0 ? "127.0.0.1:" + std::to_string(port) : std::string();
}

// A host and `guests` guests play by the menus in a room on a free port, each peer with its own
// extra options; every peer runs until its match is over or `frames` frames have passed.
// `during`, when given, acts on the running peers once every guest is in; it may bring in more.
std::vector<TPeerRun> PlayRoom(int guests, const std::vector<std::vector<std::string>>& extra,
                               int64_t frames,
                               const std::function<void(TPeers&, const TJoinAnother&)>& during) {
  std::vector<std::filesystem::path> dirs;
  TPeers peers;
  const auto options = [&](int peer, std::vector<std::string> args) {
    dirs.push_back(FreshFolder("peer" + std::to_string(peer)));
    args.insert(args.end(),
                {"--dir", dirs.back().string(), "--log", (dirs.back() / "frames.log").string(),
                 "--seed", std::to_string(kFirstSeed + peer), "--keys", std::to_string(peer + 1),
                 "--max-frames", std::to_string(frames)});
    if (static_cast<size_t>(peer) < extra.size()) {
      args.insert(args.end(), extra[static_cast<size_t>(peer)].begin(),
                  extra[static_cast<size_t>(peer)].end());
    }
    return args;
  };
  peers.push_back(std::make_unique<TPeerProcess>(
      QX_GAMEPEER, options(0, {"--host", "0", "--members", std::to_string(guests + 1)})));
  const std::string room = RoomAddressOf(*peers[0]);
  for (int g = 1; g <= guests && !room.empty(); ++g) {
    peers.push_back(std::make_unique<TPeerProcess>(QX_GAMEPEER, options(g, {"--join", room})));
    // One join at a time, as players come in one by one: the next starts once this one is in.
    peers.back()->WaitFor([](const std::string& line) { return line == "scene 12"; });
  }
  if (during && static_cast<int>(peers.size()) == guests + 1) {
    during(peers, [&](const std::vector<std::string>& more) {
      std::vector<std::string> args = {"--join", room};
      args.insert(args.end(), more.begin(), more.end());
      const int peer = static_cast<int>(peers.size());
      peers.push_back(std::make_unique<TPeerProcess>(QX_GAMEPEER, options(peer, args)));
    });
  }
  std::vector<TPeerRun> runs(peers.size());
  for (size_t i = 0; i < peers.size(); ++i) {
    runs[i].Status = peers[i]->WaitForExit(kQuietLimit);
    runs[i].Out = peers[i]->Seen();
    runs[i].Log = ReadPeerLog(dirs[i] / "frames.log");
    runs[i].NextLog = ReadPeerLog(dirs[i] / "frames.log.2");
    // The waits for inputs, for the loaded run's figures (tests/scripts/session_loaded.sh).
    const THoldFigures held = HoldFigures(runs[i].Out);
    std::printf("hold figures: peer %zu holds %d frames %d longest %d\n", i, held.Holds,
                held.Frames, held.Longest);
  }
  std::error_code ec;
  for (const auto& d : dirs) {
    // A peer may have left its folder read-only.
    std::filesystem::permissions(d, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(d, ec);
  }
  return runs;
}

// Every guest's frames against the host's: the same snapshot on every frame both logged.
void ExpectSameFrames(const std::vector<TPeerRun>& runs, int64_t from, int64_t to) {
  const TPeerRun& host = runs[0];
  for (size_t g = 1; g < runs.size(); ++g) {
    const std::vector<int64_t> differ = DifferingFrames(host.Log, runs[g].Log, from, to);
    EXPECT_TRUE(differ.empty()) << "guest " << g << " first differs at frame " << differ.front();
  }
}

// The counters the match fills, of both sides' blocks, and the winner: alike on every peer.
std::string MatchCounters(const TPeerRun& run) {
  const std::string hex = run.Line("result ");
  std::string counters;
  for (size_t block = 0; block * kResultBytes * 2 < hex.size(); ++block) {
    counters +=
        hex.substr((block * kResultBytes + kCountersFrom) * 2, (kResultBytes - kCountersFrom) * 2);
  }
  return run.Line("winner ") + "/" + counters;
}

// Every peer ran its match, and stepped each frame on every member's input of it.
void ExpectRanOnEveryInput(const std::vector<TPeerRun>& runs) {
  ASSERT_FALSE(runs.empty());
  for (size_t i = 0; i < runs.size(); ++i) {
    const TPeerRun& r = runs[i];
    ASSERT_FALSE(r.Out.empty()) << "peer " << i;
    EXPECT_EQ(r.Status, 0) << "peer " << i;
    EXPECT_EQ(r.Out.back(), "done") << "peer " << i << ": " << ::testing::PrintToString(r.Out);
    EXPECT_EQ(r.LateInputs(), 0) << "peer " << i << " stepped a frame before an input came";
    EXPECT_EQ(r.OlderRecords(), 0) << "peer " << i << " kept a record older than one it had";
  }
}

// Every peer played its match to the end, on every member's input of every frame, with one
// result.
void ExpectPlayedToTheEnd(const std::vector<TPeerRun>& runs) {
  ExpectRanOnEveryInput(runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    const TPeerRun& r = runs[i];
    // A room cut on every peer at once also ends each peer alike; only a whistle is an end.
    EXPECT_NE(r.Line("winner "), std::to_string(kWinnerNone)) << "peer " << i << ": no whistle";
    EXPECT_EQ(MatchCounters(r), MatchCounters(runs[0])) << "peer " << i;
    ExpectEveryFrameOnBoth(runs[0].Log, r.Log, i);
  }
  // A peer leaves the match on the frame its result time is over, and a peer that ran catch-up
  // steps in that frame logs a counter further.
  for (size_t i = 1; i < runs.size(); ++i) {
    ASSERT_FALSE(runs[0].Log.Snapshots.empty() || runs[i].Log.Snapshots.empty());
    EXPECT_LE(
        std::abs(runs[0].Log.Snapshots.rbegin()->first - runs[i].Log.Snapshots.rbegin()->first),
        kLastFramesApart)
        << "peer " << i;
  }
}

// Nobody resynchronised, and every frame any two peers logged is the same match.
void ExpectOneMatchThroughout(const std::vector<TPeerRun>& runs) {
  ExpectPlayedToTheEnd(runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].Resyncs(), 0) << "peer " << i << ": no resynchronisation without a trigger";
  }
  ExpectSameFrames(runs, 0, INT64_MAX);
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Whether the room sent this peer to the disconnect screen before its last match began (once
// the match is over, a peer still in it sees the others leave, as they end).
bool CutBeforeItsLastMatch(const std::vector<std::string>& out) {
  const auto last_match = std::find(out.rbegin(), out.rend(), std::string("scene 2")).base();
  return std::find(out.begin(), last_match, std::string("scene 18")) != last_match;
}

// The room's second match as a peer that played two saw it: its log, and its lines from the end
// of the first match on.
TPeerRun SecondMatchOf(const TPeerRun& run) {
  TPeerRun second = run;
  second.Log = run.NextLog;
  const auto over = std::find(run.Out.begin(), run.Out.end(), std::string(kFirstMatchOver));
  second.Out.assign(over == run.Out.end() ? over : over + 1, run.Out.end());
  return second;
}

}  // namespace qx::test
