// The ranges of the snapshot's numbers that the match steps on: the frame
// counter, the settings' greeting and marker blink, the ball record's clock,
// shot, pass, hit-box, landing, caption and trail numbers, and the team
// records' jitters. Held apart from the index
// checks of the restore, as one table.
#pragma once

#include <cstdint>

#include "match/snapshot.h"
#include "platform/outcome.h"

namespace qx {

// Counters, timers, positions and speeds of a real match stay far inside this bound (a counter
// would need days of play to pass it), so that sums and the products by the constants the match
// scales them with stay inside 32 bits.
inline constexpr int32_t kSnapshotMagnitude = int32_t{1} << 24;
// The formation's random offset of each infielder's place, drawn in -50..50.
inline constexpr int32_t kFormationJitter = 50;

// Why a snapshot, or the rosters a host sends, cannot be taken.
enum class TSnapshotError : uint8_t {
  kNone = 0,
  kBadStream,   // the byte-pair stream is malformed
  kWrongSize,   // the stream does not expand to exactly the bytes expected
  kOutOfRange,  // an index or number of the snapshot lies outside its range
};
using TSnapshotCheck = platform::Outcome<TSnapshotError>;

// Refused (kOutOfRange, the reason names the number) unless every ranged number of s is
// inside its range.
TSnapshotCheck CheckSnapshotRanges(const TQXSnapshot& s);

}  // namespace qx
