// Hit and catch: shots and passes at a standing, catching, crouching, jumping,
// knocked-back and recovering target, friendly contact, damage and piercing, and
// whether a knock-back rebounds by the life a hit leaves.
#include <gtest/gtest.h>

#include "match/support/fake_ball_peers.h"

namespace qx {
namespace {

using testing::BallRig;

enum class Outcome { kHit, kCatch, kMiss };

constexpr int kTargetX = 30000;

// Side 0 member 0 has thrown toward side 1 member 0, who stands at x 30,000.
void Aim(BallRig& r, TQXBallState st, int32_t dx) {
  r.rec.State = static_cast<uint8_t>(st);
  r.rec.Special = -1;
  r.rec.Ordinary = 1;
  r.rec.ThrowerSide = 0;
  r.rec.ThrowerMember = 0;
  r.rec.TargetSide = 1;
  r.rec.AimSide = 1;
  r.rec.AimMember = 0;
  r.rec.ReceiverSide = -1;
  r.rec.ReceiverMember = -1;
  r.rec.Attack = 10;
  r.rec.AttackPercent = 100;
  r.rec.PowerRow = 2;
  r.pos.X = kTargetX - 100;
  r.pos.Y = 1000;
  r.pos.Z = 5600;
  r.pos.DX = dx;
  r.pos.DZ = 0;
  // every player far away except the target
  for (int s = 0; s < 2; ++s) {
    for (int m = 0; m < 7; ++m) {
      r.peers.pos[s][m].Z = 100;
      r.peers.players[s][m].HurtRect[0] = 0;
      r.peers.players[s][m].HurtRect[2] = 0;
    }
  }
  TQXPlayerRec& t = r.peers.players[1][0];
  TZahyou& tp = r.peers.pos[1][0];
  tp.X = kTargetX;
  tp.Z = 5600;
  tp.FacingX = fxLeft;
  tp.FacingZ = fzAcross;
  t.HurtRect[0] = 292;
  t.HurtRect[1] = 0;
  t.HurtRect[2] = 308;
  t.HurtRect[3] = 24;
  // rank rows of the target: defence 100 %, a catch window of 10 frames
  TQXRankRow& row = r.peers.rows[1][0];
  row.Col[kRankDamagePercent] = 100;
  row.Col[kRankCatchWindowPower0 - 2] = 10;  // power row 2, level normal
  row.Col[kRankCatchWindowLeast] = 2;
  row.Col[kRankFlightPower0 - 2] = 20;  // down time for power row 2
  r.rank[2].Col[kRankKnockSpeed] = 10;  // table units
  r.rank[2].Col[kRankKnockAngle] = 30;
  r.rank[2].Col[kRankReboundSpeed] = 5;
  r.rank[2].Col[kRankReboundAngle] = 45;
}

struct HitCase {
  const char* name;
  uint8_t mtype;
  uint16_t mflags;
  int32_t catchTime;
  int32_t dir8;
  int32_t noHit;
  int32_t targetZ;
  Outcome expect;
  uint8_t expectMType;  // motion after the contact (ignored for a miss)
};

TEST(BallHit, ShotsAtATargetInEachPose) {
  const HitCase cases[] = {
      // standing, no catch window: hit from the front (the ball flies against the facing)
      {"standing", mtStand, 0x00C0, -1, 6, 0, 5600, Outcome::kHit, mtKnock8},
      // catching, window open, facing the ball (ball direction code 6)
      {"catching", mtCatch, 0x0004, 3, 6, 0, 5600, Outcome::kCatch, mtCatch},
      // catching but facing away along the depth: the direction test fails
      {"catching away", mtCatch, 0x0004, 3, 2, 0, 5600, Outcome::kHit, mtKnock8},
      // window opened too long ago
      {"late catch", mtCatch, 0x0004, 10, 6, 0, 5600, Outcome::kHit, mtKnock8},
      // crouching (cannot act) is still hittable
      {"crouching", mtCrouch, 0x0008, -1, 6, 0, 5600, Outcome::kHit, mtKnock8},
      // jumping
      {"jumping", mtJump, 0x0081, -1, 6, 0, 5600, Outcome::kHit, mtKnock8},
      // knocked back: not hittable, the ball passes through
      {"knocked back", mtKnock8, 0x0019, -1, 6, 0, 5600, Outcome::kMiss, 0},
      // getting up: an ordinary shot hits without knocking back
      {"recovering", mtGetUp, 0x0408, -1, 6, 0, 5600, Outcome::kHit, mtGetUp},
      // the pass-through time after release protects everyone
      {"pass-through", mtStand, 0x00C0, -1, 6, 3, 5600, Outcome::kMiss, 0},
      // too far away in depth (16 pixels is the tolerance)
      {"other depth", mtStand, 0x00C0, -1, 6, 0, 5600 + 1600, Outcome::kMiss, 0},
      {"near depth", mtStand, 0x00C0, -1, 6, 0, 5600 + 1599, Outcome::kHit, mtKnock8},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    BallRig r;
    Aim(r, TQXBallState::kShot, 1200);
    TQXPlayerRec& t = r.peers.players[1][0];
    t.MType = c.mtype;
    t.MFlags = c.mflags;
    t.CatchTime = c.catchTime;
    t.Dir8 = c.dir8;
    r.rec.NoHitCountdown = c.noHit;
    r.peers.pos[1][0].Z = c.targetZ;

    r.ball.UpdateHitBox();
    r.ball.CheckCollision();
    switch (c.expect) {
      case Outcome::kMiss:
        EXPECT_EQ(r.rec.FoundSide, -1);
        EXPECT_EQ(r.rec.State, static_cast<uint8_t>(TQXBallState::kShot));
        EXPECT_EQ(t.Life, 50);
        break;
      case Outcome::kCatch:
        ASSERT_EQ(r.peers.catches.size(), 1u);
        EXPECT_EQ(r.peers.catches[0], std::make_pair(1, 0));
        EXPECT_EQ(t.Life, 50);
        // a grounded catcher slides back: motion 15 unless nothing pushes
        EXPECT_EQ(t.SlideDirX, 320);
        EXPECT_EQ(t.SlideDirZ, 0);
        break;
      case Outcome::kHit:
        EXPECT_TRUE(r.peers.catches.empty());
        EXPECT_EQ(t.MType, c.expectMType);
        EXPECT_EQ(t.Life, 40);
        EXPECT_EQ(t.Unhurt, 0);
        ASSERT_EQ(r.peers.damages.size(), 1u);
        EXPECT_EQ(r.peers.damages[0], 10);
        EXPECT_EQ(r.rec.State, static_cast<uint8_t>(TQXBallState::kLoose));
        EXPECT_EQ(r.peers.results[1].HitsTaken, 1);
        EXPECT_EQ(r.peers.results[0].ShotHits, 1);
        // the ball bounces back: 45 degrees at ScaleSpeed(5) = 16
        EXPECT_EQ(r.pos.DX, -11);
        EXPECT_EQ(r.pos.DY, 11);
        break;
    }
  }
}

// A target whose life falls below its rank row's threshold flies on until it lands; at or
// above it the knock-back turns into a rebound after the row's down time.
TEST(BallHit, LifeLeftBelowTheThresholdKnocksBackWithoutARebound) {
  constexpr int kReboundLifeCol = 71;  // life below which a knock-back never rebounds
  constexpr int32_t kLifeLeft = 40;    // 50 less the hit of 10 Aim sets up
  constexpr int32_t kDownTime = 20;    // Aim's down time for power row 2
  constexpr int32_t kNoRebound = -1;
  const struct {
    const char* name;
    int32_t threshold;
    int32_t knockTime;
  } cases[] = {
      {"life left just below", kLifeLeft + 1, kNoRebound},
      {"life left at the threshold", kLifeLeft, kDownTime},
      {"life left above it", kLifeLeft - 1, kDownTime},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BallRig r;
    Aim(r, TQXBallState::kShot, 1200);
    r.peers.rows[1][0].Col[kReboundLifeCol] = c.threshold;
    r.ball.UpdateHitBox();
    r.ball.CheckCollision();
    const TQXPlayerRec& t = r.peers.players[1][0];
    ASSERT_EQ(t.Life, kLifeLeft);
    EXPECT_EQ(t.MType, mtKnock8);
    EXPECT_EQ(t.KnockTime, c.knockTime);
  }
}

TEST(BallHit, KnockBackFollowsTheBallAndHalvesAlongTheDepth) {
  BallRig r;
  Aim(r, TQXBallState::kShot, 1200);
  r.ball.UpdateHitBox();
  r.ball.CheckCollision();
  const TZahyou& tp = r.peers.pos[1][0];
  // speed ScaleSpeed(10) = 32 at 30 degrees: cos 27.7, sin 16
  EXPECT_EQ(tp.DX, 27);
  EXPECT_EQ(tp.DY, 16);
  EXPECT_EQ(tp.DZ, 0);

  // A ball flying mostly along the depth pushes along both axes, halved once.
  BallRig z;
  Aim(z, TQXBallState::kShot, 300);
  z.pos.DZ = 900;
  z.ball.UpdateHitBox();
  z.ball.CheckCollision();
  const TZahyou& zp = z.peers.pos[1][0];
  // c = 27.71; dx = Trunc(c x 300 / 948.68) = 8 -> 4; dz = Trunc(c x 900 / 948.68) = 26 -> 13
  EXPECT_EQ(zp.DX, 4);
  EXPECT_EQ(zp.DZ, 13);
}

TEST(BallHit, PassAtAnOpponentIsAHitWithPassColumns) {
  BallRig r;
  Aim(r, TQXBallState::kPass, 1200);
  r.rank[0].Col[kRankKnockSpeed] = 10;
  r.rank[0].Col[kRankKnockAngle] = 30;
  r.ball.UpdateHitBox();
  r.ball.CheckCollision();
  const TQXPlayerRec& t = r.peers.players[1][0];
  EXPECT_EQ(t.MType, mtType10);  // grounded, from the front
  EXPECT_EQ(t.Life, 50);         // passes do no damage
  EXPECT_EQ(r.peers.results[1].HitsTaken, 0);
  EXPECT_EQ(r.rec.State, static_cast<uint8_t>(TQXBallState::kLoose));
}

TEST(BallHit, FriendlyContact) {
  struct Friendly {
    const char* name;
    int member;   // team-mate touched by the ball
    int thrower;  // member who threw
    TQXBallState st;
    bool caught;
  };
  const Friendly cases[] = {
      {"infield shot through own infielder", 1, 0, TQXBallState::kShot, false},
      {"outfield shot caught by an infielder", 1, 5, TQXBallState::kShot, true},
      {"thrower never touches its own shot", 5, 5, TQXBallState::kShot, false},
      {"pass caught by its receiver", 2, 0, TQXBallState::kPass, true},
      {"pass passes the other team-mates", 3, 0, TQXBallState::kPass, false},
  };
  for (const Friendly& c : cases) {
    SCOPED_TRACE(c.name);
    BallRig r;
    Aim(r, c.st, 1200);
    r.rec.ThrowerMember = c.thrower;
    r.rec.NoHitCountdown = 5;  // the opponents are not tested
    r.rec.ReceiverSide = 0;
    r.rec.ReceiverMember = 2;
    r.peers.teams[0].Controlled = 0;
    TQXPlayerRec& p = r.peers.players[0][c.member];
    r.peers.pos[0][c.member] = r.peers.pos[1][0];
    p.HurtRect[0] = 292;
    p.HurtRect[1] = 0;
    p.HurtRect[2] = 308;
    p.HurtRect[3] = 24;
    r.ball.UpdateHitBox();
    r.ball.CheckCollision();
    EXPECT_EQ(r.peers.catches.size(), c.caught ? 1u : 0u);
    EXPECT_EQ(p.Life, 50);
  }
}

TEST(BallHit, PiercingSpecialLosesAttackAndFliesOn) {
  BallRig r;
  Aim(r, TQXBallState::kShot, 1200);
  r.rec.Special = 7;
  r.rec.Ordinary = 0;
  r.rec.Frames = 12;
  r.shots[7].Piercing = 1;
  r.shots[7].KnockSpeed = 40;
  r.shots[7].KnockAngle = 0;
  r.ball.UpdateHitBox();
  r.ball.CheckCollision();
  EXPECT_EQ(r.rec.State, static_cast<uint8_t>(TQXBallState::kShot));
  EXPECT_EQ(r.rec.PierceCount, 1);
  EXPECT_EQ(r.rec.FirstPierceFrame, 12);
  EXPECT_EQ(r.rec.Attack, 8);
  EXPECT_EQ(r.pos.DX, 1200);
  EXPECT_EQ(r.peers.results[1].HitsTakenSpecial, 1);
  EXPECT_EQ(r.peers.pos[1][0].DX, 40);  // record knock-back, angle 0
}

TEST(BallHit, NoDamageStillShowsTheNumber) {
  BallRig r;
  Aim(r, TQXBallState::kShot, 1200);
  r.k.QXDBG.NODAMAGE_F = 1;
  r.ball.UpdateHitBox();
  r.ball.CheckCollision();
  EXPECT_EQ(r.peers.players[1][0].Life, 50);
  ASSERT_EQ(r.peers.damages.size(), 1u);
  EXPECT_EQ(r.peers.damages[0], 10);
}

TEST(BallHit, DirectionCodesOfTheBall) {
  const struct {
    int32_t dx, dz;
    int code;
  } cases[] = {{0, 0, -1}, {0, -5, 0}, {0, 5, 4}, {-5, 0, 2}, {5, 0, 6},  {-5, -5, 0}, {-6, -5, 1},
               {-5, 5, 3}, {-6, 5, 2}, {5, 5, 4}, {6, 5, 5},  {5, -5, 7}, {6, -5, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(TBallCore::BallDirCode(c.dx, c.dz), c.code) << c.dx << "," << c.dz;
  }
}

}  // namespace
}  // namespace qx
