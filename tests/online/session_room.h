// A room of headless game peers (qxpeer), each a process of its own, on 127.0.0.1: how a
// whole session is played and what every peer's run must show.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/peer_log.h"
#include "support/peer_process.h"

namespace qx::test {

inline constexpr int kFirstSeed = 11;  // peer i plays with seed kFirstSeed + i
// The longest a peer says nothing: a whole match, which a loaded machine running the sanitizer
// build plays far slower than the clock.
inline constexpr std::chrono::seconds kQuietLimit{900};
inline constexpr int64_t kMatchFrames = 6000;    // a one-minute match and the menus fit in it
inline constexpr int64_t kLastFramesApart = 30;  // a last frame may run that many catch-up steps
inline constexpr size_t kResultBytes = 132;      // one member's result block
inline constexpr size_t kCountersFrom = 74;      // the counters the match itself fills
inline constexpr int64_t kTwoMatchFrames = 2 * kMatchFrames;
inline constexpr char kTwoMatches[] = "2";
inline constexpr char kFirstMatchOver[] = "match over 1";

// A fresh folder under the temporary one.
std::filesystem::path FreshFolder(const std::string& name);
bool StartsWith(const std::string& line, const std::string& prefix);
// The address a guest joins the host's room by, from the host's "room port N" line; empty when
// the host never made its room.
std::string RoomAddressOf(TPeerProcess& host);

// What one peer of a room said and logged.
struct TPeerRun {
  std::vector<std::string> Out;
  TPeerLog Log;
  TPeerLog NextLog;  // the room's second match, for a peer that played it as its second
  int Status = -1;
  std::string Line(const std::string& prefix) const {
    for (const std::string& l : Out) {
      if (StartsWith(l, prefix)) {
        return l.substr(prefix.size());
      }
    }
    return {};
  }
  int LateInputs() const { return test::LateInputs(Out); }
  int OlderRecords() const { return test::OlderRecords(Out); }
  int Resyncs() const {
    int n = 0;
    for (const std::string& l : Out) {
      n += StartsWith(l, "resync ") ? 1 : 0;
    }
    return n;
  }
};

using TPeers = std::vector<std::unique_ptr<TPeerProcess>>;
// Brings one more guest into the room, with these extra options, as the last of the peers.
using TJoinAnother = std::function<void(const std::vector<std::string>&)>;

// A host and `guests` guests play by the menus in a room on a free port, each peer with its own
// extra options; every peer runs until its match is over or `frames` frames have passed.
// `during`, when given, acts on the running peers once every guest is in; it may bring in more.
std::vector<TPeerRun> PlayRoom(
    int guests, const std::vector<std::vector<std::string>>& extra, int64_t frames,
    const std::function<void(TPeers&, const TJoinAnother&)>& during = {});

// Every guest's frames against the host's: the same snapshot on every frame both logged.
void ExpectSameFrames(const std::vector<TPeerRun>& runs, int64_t from, int64_t to);
// The counters the match fills, of both sides' blocks, and the winner: alike on every peer.
std::string MatchCounters(const TPeerRun& run);
// Every peer ran its match, and stepped each frame on every member's input of it.
void ExpectRanOnEveryInput(const std::vector<TPeerRun>& runs);
// Every peer played its match to the end, on every member's input of every frame, with one
// result.
void ExpectPlayedToTheEnd(const std::vector<TPeerRun>& runs);
// Nobody resynchronised, and every frame any two peers logged is the same match.
void ExpectOneMatchThroughout(const std::vector<TPeerRun>& runs);

bool Has(const std::vector<std::string>& lines, const std::string& line);
// Whether the room sent this peer to the disconnect screen before its last match began (once
// the match is over, a peer still in it sees the others leave, as they end).
bool CutBeforeItsLastMatch(const std::vector<std::string>& out);
// The room's second match as a peer that played two saw it: its log, and its lines from the end
// of the first match on.
TPeerRun SecondMatchOf(const TPeerRun& run);

}  // namespace qx::test
