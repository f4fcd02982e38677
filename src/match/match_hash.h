// The two fingerprints of a running match: the one-byte lock-step hash that
// peers exchange every frame (folded from the teams' checksums), and the
// 64-bit FNV-1a hash of a whole plain snapshot that tools and tests compare.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qx {

class TQXTeam;
struct TQXSnapshot;

// FNV-1a, 64 bits, over bytes.
uint64_t Fnv1a64(std::span<const uint8_t> bytes);
// FNV-1a of the 61,668 bytes of a snapshot.
uint64_t SnapshotHash(const TQXSnapshot& s);

// The frame's lock-step hash, 1..251: side 0's then side 1's checksum folded into
// h := h * 137 + value (unsigned, wrapping), then h mod 251 + 1.
uint8_t FrameSyncHash(const TQXTeam& side0, const TQXTeam& side1);

// Moves the history one place older and puts the newest hash at index 0.
template <size_t N>
void PushSyncHash(std::array<uint8_t, N>& history, uint8_t hash) {
  for (size_t i = N - 1; i > 0; --i) {
    history[i] = history[i - 1];
  }
  history[0] = hash;
}

}  // namespace qx
