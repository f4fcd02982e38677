// A headless game peer's match log ("Loop_c scene hash mode snapshot-hash" a line: one for each
// frame it stepped, one for each pass held), read back for comparing the peers of one room.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qx::test {

struct TFrameLine {
  int64_t Frame = 0;
  int32_t Scene = 0;
  int32_t Hash = 0;
  int32_t Mode = 0;  // resync mode: 0 none, 1 held, 2 restarted
  std::string Snapshot;
};

struct TPeerLog {
  std::vector<TFrameLine> Lines;             // in order, held frames repeating their counter
  std::map<int64_t, std::string> Snapshots;  // each frame counter's last snapshot hash
};

TPeerLog ReadPeerLog(const std::filesystem::path& file);

// Frame counters in [from, to] that both logs hold with different snapshots.
std::vector<int64_t> DifferingFrames(const TPeerLog& a, const TPeerLog& b, int64_t from,
                                     int64_t to);
// Frame counters both logs hold.
size_t CommonFrames(const TPeerLog& a, const TPeerLog& b);
// Frame counters up to `to` that `a` holds and `b` does not.
std::vector<int64_t> FramesMissing(const TPeerLog& a, const TPeerLog& b, int64_t to);

}  // namespace qx::test
