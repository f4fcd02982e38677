#include "app/loop/frame_pacing.h"

#include <algorithm>

namespace qx {

int32_t ComputeSkipRsv(int32_t host_lag, int32_t peer_lag) {
  // In 64 bits: the words come from a peer and must not overflow the rule.
  const int64_t host = host_lag;
  const int64_t peer = peer_lag;
  if (host - 2 > peer) {
    return static_cast<int32_t>(std::min<int64_t>(kMaxCatchUpSteps, (host - peer) / 2));
  }
  if (host < peer) {
    return -1;
  }
  return 0;
}

std::array<int16_t, kMembers> HostLagWords(int32_t host_frame,
                                           const std::array<uint32_t, kMembers>& newest_frames,
                                           const std::array<bool, kMembers>& present,
                                           int32_t own_slot) {
  std::array<int16_t, kMembers> words{};
  for (int m = 0; m < kMembers; ++m) {
    if (m == own_slot || !present[m]) {
      continue;
    }
    // Truncated to 16 bits the way the guests truncate theirs.
    const uint32_t diff = static_cast<uint32_t>(host_frame) - newest_frames[m];
    words[m] = static_cast<int16_t>(static_cast<uint16_t>(diff & 0xFFFFu));
  }
  return words;
}

}  // namespace qx
