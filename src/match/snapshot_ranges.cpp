/*
 * Checks that chosen 32-bit numbers of a snapshot lie inside fixed inclusive bounds. Two constant
 * tables describe runs of words by their byte offset in TQXSnapshot: the header (frame counter and
 * two settings) and the ball record. CheckSnapshotRanges walks the head table, then the ball
 * table, then builds a jitter run for each of the two team records. RangeHolds reads each word and
 * stops at the first one outside its bounds, so only the first failure is reported, with the
 * field's label and the offending value.
 */
#include "match/snapshot_ranges.h"

#include <cstddef>
#include <cstring>
#include <span>
#include <string>

#include "data/scene_data.h"
#include "match/ball_rec.h"

namespace qx {

namespace {

// A run of Count 32-bit words from byte At of the snapshot, each within Lo..Hi.
struct TSnapshotRange {
  // Byte offset from the start of the snapshot; the run covers Count words back to back, so every
  // field a multi-word entry spans must lie contiguously after the named one.
  size_t At;
  size_t Count;
  int32_t Lo;
  int32_t Hi;
  // Label placed at the front of the refusal reason.
  const char* Field;
};

constexpr size_t kBall = offsetof(TQXSnapshot, BallRec);
constexpr int32_t kM = kSnapshotMagnitude;

// Turns an offset inside TQXBallRec into one inside the snapshot, e.g. a field at byte 8 of the
// ball record lands at 57,212 + 8 = 57,220.
constexpr size_t BallAt(size_t field) {
  return kBall + field;
}

// Counts above one cover that many consecutive words, e.g. the Frames entry spans 7 words (28
// bytes); the trail entry takes the whole TQXBallTrail as words.
constexpr TSnapshotRange kBallRanges[] = {
    {BallAt(offsetof(TQXBallRec, StartCountdown)), 1, -kM, kM, "ball start countdown"},
    {BallAt(offsetof(TQXBallRec, Winner)), 1, kWinnerNone, kWinnerDraw, "ball winner"},
    {BallAt(offsetof(TQXBallRec, SinceWhistle)), 2, -kM, kM, "ball clock"},
    {BallAt(offsetof(TQXBallRec, Spin)), 2, -kM, kM, "ball spin"},
    {BallAt(offsetof(TQXBallRec, Attack)), 1, -kM, kM, "ball attack"},
    {BallAt(offsetof(TQXBallRec, CurveHoldX)), 2, -kM, kM, "ball curve hold"},
    {BallAt(offsetof(TQXBallRec, Frames)), 7, -kM, kM, "ball shot counter or speed"},
    {BallAt(offsetof(TQXBallRec, AttackPercent)), 1, -kM, kM, "ball attack percent"},
    {BallAt(offsetof(TQXBallRec, Sp10Phase)), 2, -kM, kM, "ball boomerang"},
    {BallAt(offsetof(TQXBallRec, Sp10RunOut)), 1, -kM, kM, "ball boomerang"},
    {BallAt(offsetof(TQXBallRec, PassCountdown)), 1, -kM, kM, "ball pass countdown"},
    {BallAt(offsetof(TQXBallRec, NoHitCountdown)), 1, -kM, kM, "ball no-hit countdown"},
    {BallAt(offsetof(TQXBallRec, PassGravity)), 2, -kM, kM, "ball pass gravity or count"},
    {BallAt(offsetof(TQXBallRec, HitLeft)), 5, -kM, kM, "ball hit box"},
    {BallAt(offsetof(TQXBallRec, LandX)), 4, -kM, kM, "ball landing point"},
    {BallAt(offsetof(TQXBallRec, ExtraX)), 3, -kM, kM, "ball extra displacement"},
    {BallAt(offsetof(TQXBallRec, Caption)), 4, -kM, kM, "ball caption or throw counter"},
    {BallAt(offsetof(TQXBallRec, PossessionLeft)), 2, -kM, kM, "ball possession time"},
    {BallAt(offsetof(TQXBallRec, Trail)), sizeof(TQXBallTrail) / 4, -kM, kM, "ball trail"},
};

constexpr size_t kSettings = offsetof(TQXSnapshot, Settings);
// The side marker blinks on a count from 30 down to 1.
constexpr int32_t kMarkerBlinkFrames = 30;

// The frame counter may not be negative; the greeting kind must be 0, 1 or 2, and the marker blink
// 0..30.
constexpr TSnapshotRange kHeadRanges[] = {
    {offsetof(TQXSnapshot, Frame), 1, 0, kM, "frame"},
    {kSettings + offsetof(TQXSceneSettings, GreetingKind), 1, 0, 2, "settings greeting"},
    {kSettings + offsetof(TQXSceneSettings, MarkerBlink), 1, 0, kMarkerBlinkFrames,
     "settings marker blink"},
};

bool RangeHolds(const TQXSnapshot& s, const TSnapshotRange& r, std::string& why) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&s) + r.At;
  for (size_t i = 0; i < r.Count; ++i) {
    int32_t v;
    // memcpy reads the word whatever its alignment, which matters because the snapshot is packed
    // to one byte.
    std::memcpy(&v, bytes + i * sizeof(v), sizeof(v));
    // Bounds are inclusive: with kM = 2^24, a value of 16,777,216 passes and 16,777,217 fails.
    if (v < r.Lo || v > r.Hi) {
      why = std::string(r.Field) + " out of range (" + std::to_string(v) + ")";
      return false;
    }
  }
  return true;
}

}  // namespace

TSnapshotCheck CheckSnapshotRanges(const TQXSnapshot& s) {
  std::string why;
  // The head table is checked before the ball table, so a bad frame counter is the one reported
  // even when a ball field is bad too.
  for (const auto& table : {std::span<const TSnapshotRange>(kHeadRanges),
                            std::span<const TSnapshotRange>(kBallRanges)}) {
    for (const TSnapshotRange& r : table) {
      if (!RangeHolds(s, r, why)) {
        return {TSnapshotError::kOutOfRange, why};
      }
    }
  }
  for (int side = 0; side < 2; ++side) {
    // Each team record is 268 bytes, so side 0 starts at 61,132 and side 1 at 61,400.
    const size_t team = offsetof(TQXSnapshot, TeamRecs) + side * sizeof(TQXTeamRec);
    // Eight words from JitterX, bounded by the same ±kFormationJitter the formation code draws its
    // offsets within.
    const TSnapshotRange jitter = {team + offsetof(TQXTeamRec, JitterX), 8, -kFormationJitter,
                                   kFormationJitter, "team formation jitter"};
    if (!RangeHolds(s, jitter, why)) {
      return {TSnapshotError::kOutOfRange, why};
    }
  }
  // A default Outcome means every run held.
  return {};
}

}  // namespace qx
