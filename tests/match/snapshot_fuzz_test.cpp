#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "data/random.h"
#include "match/ball.h"
#include "match/support/match_fixture.h"

namespace qx::test {
namespace {

// Random damage to the state a peer sends: whatever a restore accepts must play on without a
// single read or write outside the tables (the sanitizers watch the frames that follow).
class SnapshotFuzz : public ::testing::TestWithParam<uint8_t> {};

TEST_P(SnapshotFuzz, AcceptedSnapshotsPlayOnSafely) {
  const uint8_t control = GetParam();
  const auto ball = [](TAllObTx& b, TMatchEnv& e) { return std::make_unique<TQXBall>(b, e); };
  TMatchFixture host(control, ball);
  host.StartMatch();
  for (int f = 0; f < 90; ++f) {
    host.Step(f % 7 < 4 ? kKeyRight : ButtonBit(f % 3), f % 5 < 2 ? kKeyUp : ButtonBit(1));
  }
  host.Block->SnapshotSave(true, 90);
  const TQXSnapshot good = host.Block->Snapshot;

  // Damage lands in the settings and the records, not the roster area (zero when skipped).
  struct TRegion {
    size_t From;
    size_t To;
  };
  const TRegion regions[] = {{offsetof(TQXSnapshot, Settings), offsetof(TQXSnapshot, CharTable)},
                             {offsetof(TQXSnapshot, PlayerRecs), sizeof(TQXSnapshot)}};
  std::mt19937 rng(20261212);
  const int32_t values[] = {INT32_MIN, -2000000000, -1000000, -9,         -2,       -1, 0,   1,
                            2,         3,           4,        5,          6,        7,  8,   9,
                            13,        20,          21,       39,         40,       52, 127, 128,
                            255,       256,         1000000,  2000000000, INT32_MAX};
  int accepted = 0;
  TMatchFixture guest(control, ball);
  guest.StartMatch();
  for (int round = 0; round < 400; ++round) {
    TQXSnapshot bad = good;
    auto* raw = reinterpret_cast<uint8_t*>(&bad);
    const int hits = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < hits; ++i) {
      const TRegion& r = regions[rng() % 2];
      const size_t at = r.From + (rng() % ((r.To - r.From) / 4)) * 4;
      const int32_t v = values[rng() % std::size(values)];
      if (rng() % 2 == 0) {
        std::memcpy(raw + at, &v, 4);
      } else {
        raw[at + rng() % 4] = static_cast<uint8_t>(v);
      }
    }
    std::memcpy(static_cast<void*>(&guest.Block->Snapshot), &bad, sizeof(bad));
    int32_t frame = 0;
    if (!guest.Block->SnapshotRestore(true, frame).ok()) {
      continue;
    }
    ++accepted;
    for (int f = 0; f < 20; ++f) {
      guest.Step(f % 4 == 0 ? ButtonBit(0) : kKeyLeft, f % 6 == 0 ? ButtonBit(1) : kKeyDown);
    }
  }
  EXPECT_GT(accepted, 0);
}

// Both sides human (pad control and ball handling) and both sides computer.
INSTANTIATE_TEST_SUITE_P(Control, SnapshotFuzz, ::testing::Values(uint8_t{0}, uint8_t{2}));

}  // namespace
}  // namespace qx::test
