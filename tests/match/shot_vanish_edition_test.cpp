// The vanishing special shot: hidden from its frame on as shipped, kept
// visible in the developer edition; it collides either way.
#include <gtest/gtest.h>

#include "data/edition.h"
#include "match/support/fake_ball_peers.h"

namespace qx {
namespace {

using testing::BallRig;

TEST(ShotVanish, HiddenFromItsFrameOnButStillColliding) {
  BallRig r;
  r.shots[6].Param[0] = 20;  // vanishes at frame 20
  r.shots[6].Param[1] = 50;  // at half speed
  r.peers.cpu[0] = true;
  r.rec.State = static_cast<uint8_t>(TQXBallState::kShot);
  r.rec.Special = 6;
  r.rec.ThrowerSide = 0;
  r.pos.X = 12000;
  r.pos.Y = 3000;
  r.pos.Z = 5600;
  r.pos.DX = 1200;
  for (int f = 1; f < 20; ++f) {
    r.ball.Update();
    EXPECT_EQ(r.rec.Hidden, 0) << f;
  }
  r.ball.Update();
  EXPECT_EQ(r.rec.Hidden, DevDataMode != 0 ? 0 : 1);
  EXPECT_EQ(r.pos.DX, 600);
  r.ball.Update();
  EXPECT_EQ(r.rec.Hidden, DevDataMode != 0 ? 0 : 1);
  r.ball.UpdateHitBox();
  EXPECT_EQ(r.rec.HitLeft, r.pos.X / 100 - 4);
}

}  // namespace
}  // namespace qx
