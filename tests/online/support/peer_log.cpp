/*
 * Reads a peer's frame log into two views, the lines in order and a map keyed by frame, and
 * compares two such logs frame by frame. The comparisons use only the map, so a frame logged more
 * than once counts with its last snapshot.
 */
#include "peer_log.h"

#include <fstream>
#include <sstream>

namespace qx::test {

TPeerLog ReadPeerLog(const std::filesystem::path& file) {
  TPeerLog log;
  std::ifstream in(file);
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream fields(text);
    TFrameLine line;
    // A line missing any of the five fields is skipped.
    if (fields >> line.Frame >> line.Scene >> line.Hash >> line.Mode >> line.Snapshot) {
      // A later line for the same frame overwrites the earlier snapshot.
      log.Snapshots[line.Frame] = line.Snapshot;
      log.Lines.push_back(std::move(line));
    }
  }
  return log;
}

std::vector<int64_t> DifferingFrames(const TPeerLog& a, const TPeerLog& b, int64_t from,
                                     int64_t to) {
  std::vector<int64_t> differ;
  for (auto it = a.Snapshots.lower_bound(from); it != a.Snapshots.end() && it->first <= to; ++it) {
    const auto other = b.Snapshots.find(it->first);
    // A frame that only one log holds does not count as differing.
    if (other != b.Snapshots.end() && other->second != it->second) {
      differ.push_back(it->first);
    }
  }
  return differ;
}

size_t CommonFrames(const TPeerLog& a, const TPeerLog& b) {
  size_t n = 0;
  for (const auto& [frame, snapshot] : a.Snapshots) {
    // For a map, count gives 0 or 1, so this adds one for each shared frame.
    n += b.Snapshots.count(frame);
  }
  return n;
}

std::vector<int64_t> FramesMissing(const TPeerLog& a, const TPeerLog& b, int64_t to) {
  std::vector<int64_t> missing;
  for (auto it = a.Snapshots.begin(); it != a.Snapshots.end() && it->first <= to; ++it) {
    if (!b.Snapshots.contains(it->first)) {
      missing.push_back(it->first);
    }
  }
  return missing;
}

}  // namespace qx::test
