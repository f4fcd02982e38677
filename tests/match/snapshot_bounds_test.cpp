// Every 32-bit word a restore reads, set to each boundary value in turn, in
// the states of a computer match at three moments: the restore either refuses
// the snapshot or the match plays on from it without one overflow or stray
// access (the sanitizers watch the frames that follow).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "data/bpe.h"
#include "data/data_ranges.h"
#include "match/headless_match.h"
#include "match/match_math.h"
#include "match/snapshot.h"
#include "match/snapshot_ranges.h"
#include "match/support/fake_ball_peers.h"
#include "match/support/hand_data_pack.h"
#include "sound_input/sound_service.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kBoundaryValues[] = {INT32_MIN, -(1 << 24) - 1, -1, 0, 1 << 24, INT32_MAX};
// Frames stepped after an accepted restore: every player thinks, the ball and the teams
// move, and a formation that the damage asked to rebuild is rebuilt.
constexpr int kFramesAfterRestore = 2;
constexpr size_t kFrameWord = offsetof(TQXSnapshot, Frame);
constexpr size_t kRostersFrom = offsetof(TQXSnapshot, CharTable);
constexpr size_t kRostersTo = offsetof(TQXSnapshot, PlayerRecs);

class SnapshotBoundsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir = new fs::path(test::FreshTempDir("qxbounds"));
    test::THandDataPack{}.Write(*Dir);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*Dir);
    delete Dir;
  }
  static fs::path* Dir;
};
fs::path* SnapshotBoundsTest::Dir = nullptr;

// The state of a fresh match once `frames` frames have passed and the ball is in the state
// asked for (or at the match's end, if sooner): different ball states read different words.
TQXSnapshot StateAt(THeadlessMatch& m, int frames, TQXBallState ball) {
  m.Start({5, 2, 9, 4, -1});
  while ((m.Frame() < frames || m.Block->BallRec.State != static_cast<uint8_t>(ball)) &&
         !m.Over()) {
    m.Step();
  }
  m.Block->SnapshotSave(true, m.Frame());
  return m.Block->Snapshot;
}

struct TMoment {
  int Frames;
  TQXBallState Ball;
};

// The rank values at the top of the range a data pack may hold: the largest factors the
// match scales the snapshot's numbers with.
void RanksAtTheirHighEnd(THeadlessMatch& m) {
  for (int row = 0; row < kRankTableRows; ++row) {
    for (int col = 0; col < kRankTableColumns; ++col) {
      m.Block->RankTable[row].Col[col] = RankValueRange(row, col).Hi;
    }
  }
}

TEST_F(SnapshotBoundsTest, EveryWordAtItsBoundariesIsRefusedOrPlaysOnSafely) {
  THeadlessMatch m;
  const THeadlessLoad loaded = m.Load(*Dir);
  ASSERT_TRUE(loaded.ok()) << loaded.reason;
  TSilentSound sound;  // sounds are placed by the positions of what makes them
  m.Env.Sound = &sound;
  const auto pack_ranks = std::to_array(m.Block->RankTable);
  const TMoment moments[] = {
      {900, TQXBallState::kLoose}, {3400, TQXBallState::kPass}, {6000, TQXBallState::kHeld}};
  for (const auto& [frames, ball] : moments) {
    std::copy(pack_ranks.begin(), pack_ranks.end(), m.Block->RankTable);
    const TQXSnapshot base = StateAt(m, frames, ball);
    RanksAtTheirHighEnd(m);
    int accepted = 0;
    int refused = 0;
    for (size_t at = 0; at + 4 <= sizeof(TQXSnapshot); at += 4) {
      if (at >= kRostersFrom && at < kRostersTo) {
        continue;  // the rosters travel apart and hold no numbers the match steps
      }
      for (const int32_t v : kBoundaryValues) {
        TQXSnapshot bad = base;
        std::memcpy(reinterpret_cast<uint8_t*>(&bad) + at, &v, sizeof(v));
        if (!TAllObTx::CheckSnapshot(bad, true).ok()) {
          ++refused;
          continue;
        }
        ++accepted;
        // The frame counter is the caller's: it goes through the whole packed restore.
        if (at == kFrameWord) {
          const std::span<const uint8_t> raw(reinterpret_cast<const uint8_t*>(&bad), sizeof(bad));
          ASSERT_TRUE(m.RestorePacked(BpeCompress(raw))) << v;
        } else {
          m.Block->Snapshot = bad;
          int32_t frame = 0;
          ASSERT_TRUE(m.Block->SnapshotRestore(true, frame).ok()) << at << " " << v;
        }
        for (int f = 0; f < kFramesAfterRestore; ++f) {
          m.Step();
        }
      }
    }
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
  }
}

// What the match makes of far places stays inside what a snapshot may carry: a shot falling
// very slowly lands far away, but no farther than a restore accepts, and a sound made far off
// the court pans to the full side without overflowing.
TEST(SnapshotBounds, FarPlacesStayWhereASnapshotMayCarryThem) {
  testing::BallRig r;
  r.rec.State = static_cast<uint8_t>(TQXBallState::kShot);
  r.rec.Special = -1;
  r.pos.X = 1000;
  r.pos.Y = 30000;
  r.pos.Z = 5600;
  r.pos.DX = 40000;
  r.pos.DY = -1;
  r.pos.DZ = -5000;
  r.ball.Update();
  EXPECT_EQ(r.rec.Predicted, 1);
  EXPECT_EQ(r.rec.LandX, kSnapshotMagnitude);
  EXPECT_EQ(r.rec.LandZ, -kSnapshotMagnitude);

  EXPECT_EQ(SoundPanFromX(kSnapshotMagnitude, 2), 600);
  EXPECT_EQ(SoundPanFromX(-kSnapshotMagnitude, 2), -600);
  EXPECT_EQ(SoundPanFromX(25600, 2), 0);
}

}  // namespace
}  // namespace qx
