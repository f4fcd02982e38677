// The mode-select walker: what the microphone must hear, and where a jump
// brings the walker back.
#include "match/walker.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/random.h"
#include "match/support/match_fixture.h"

namespace qx {
namespace {

class TOneSample final : public TMicSource {
 public:
  int16_t Sample = 0;
  size_t At = 300;  // sample index
  size_t ReadLatest(std::span<uint8_t> out) override {
    std::memset(out.data(), 0, out.size());
    // The sample goes in little-endian at byte offset At * 2, so the buffer handed in must hold at
    // least 602 bytes for At = 300; for example, 16640 is 0x4100 and is written as 0x00 then 0x41.
    out[At * 2] = static_cast<uint8_t>(Sample & 0xFF);
    out[At * 2 + 1] = static_cast<uint8_t>((Sample >> 8) & 0xFF);
    return out.size();
  }
};

TEST(WalkerTest, OnlyALoudPeakMakesItJump) {
  test::TMatchFixture f;
  f.StartMatch();
  TQXPlayer& w = f.Objs->Walker();
  w.InitWalker();
  struct TCase {
    int16_t Sample;
    uint8_t Jump;
  };
  // The cases sit on each side of the threshold in both signs: 16639 and -16639 stay put while
  // 16640 and -16640 jump, so it is the size of the peak that counts; -32768, the most negative
  // sample, jumps too, and silence never does.
  const TCase cases[] = {{16639, 0}, {16640, 1}, {-16639, 0}, {-16640, 1}, {-32768, 1}, {0, 0}};
  for (const TCase& c : cases) {
    TOneSample mic;
    mic.Sample = c.Sample;
    // Cleared before each listen so a case's result never carries over from the one before.
    w.Rec->WalkerJump = 0;
    WalkerListen(w, &mic);
    EXPECT_EQ(w.Rec->WalkerJump, c.Jump) << c.Sample;
  }
  w.Rec->WalkerJump = 0;
  // With no microphone at all, listening leaves the jump unset.
  WalkerListen(w, nullptr);
  EXPECT_EQ(w.Rec->WalkerJump, 0);
}

TEST(WalkerTest, JumpReappearsAtTheFarDepthInsideTheScreen) {
  test::TMatchFixture f;
  f.StartMatch();
  TQXPlayer& w = f.Objs->Walker();
  TOneSample loud;
  loud.Sample = 30000;
  // Three hundred seeds each land the jump somewhere random; every one must still reappear at
  // depth 32000, within X 3200 to 47900, and with the jump flag used up.
  for (uint32_t seed = 0; seed < 300; ++seed) {
    w.InitWalker();
    RandSeed = seed * 7919u;
    w.Pos->X = 53000;
    UpdateWalker(w, &loud);
    EXPECT_EQ(w.Pos->Z, 32000);
    EXPECT_GE(w.Pos->X, 3200);
    EXPECT_LE(w.Pos->X, 47900);
    EXPECT_EQ(w.Rec->WalkerJump, 0);
  }
}

TEST(WalkerTest, WaitsBeyondTheRightEdgeThenStartsTheNextPass) {
  test::TMatchFixture f;
  f.StartMatch();
  TQXPlayer& w = f.Objs->Walker();
  w.InitWalker();
  TOneSample quiet;
  w.Pos->X = 53000;
  // Mode 1 is the only mode in which the walker counts its frames beyond the right edge.
  w.Rec->WalkerMode = 1;  // past the middle stop: the mode counts the frames off screen
  const int32_t passes = w.Rec->WalkerPasses;
  // 179 quiet frames off screen leave the pass count as it was; the 180th starts the next pass
  // with X back left of zero and mode 0.
  for (int i = 0; i < 179; ++i) {
    UpdateWalker(w, &quiet);
  }
  EXPECT_EQ(w.Rec->WalkerPasses, passes);
  UpdateWalker(w, &quiet);
  EXPECT_EQ(w.Rec->WalkerPasses, passes + 1);
  EXPECT_LT(w.Pos->X, 0);
  EXPECT_EQ(w.Rec->WalkerMode, 0);
}

}  // namespace
}  // namespace qx
