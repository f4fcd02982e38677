// The numbers and rules of the 60 Hz frame schedule, kept apart from the loop
// so that each rule can be checked on its own.
#pragma once

#include <array>
#include <cstdint>

#include "data/lock_step_records.h"

namespace qx {

// One logic frame. Written as the decimal the schedule has always used, not
// 1/60 exactly: the schedule runs a hair fast, and peers agree on it.
inline constexpr double kFramePeriod = 0.0166666;
// Most catch-up steps (and most lag steps) one frame runs.
inline constexpr int32_t kMaxCatchUpSteps = 30;
// A guest polls its TCP connection every this many frames.
inline constexpr int32_t kPollInterval = 20;

// A guest's lag correction for the next frame (positive: extra steps to run,
// negative: extra periods to wait). HostLag is how far the host's counter is
// ahead of the newest record the host holds from this guest; PeerLag how far
// this guest is ahead of the host's newest record.
int32_t ComputeSkipRsv(int32_t host_lag, int32_t peer_lag);

// The lag words the host puts into its own key record: for each guest slot m
// present, HostFrame minus the newest frame the host holds from m, truncated to
// 16 bits; 0 for the host's own slot and for absent members. This lets a guest
// that falls behind see by how much, so it can catch up.
std::array<int16_t, kMembers> HostLagWords(int32_t host_frame,
                                           const std::array<uint32_t, kMembers>& newest_frames,
                                           const std::array<bool, kMembers>& present,
                                           int32_t own_slot);

}  // namespace qx
