// Special shots: every one of the 21 flies a hand-made record for its whole
// course inside the court and with sane values; a few patterns are checked
// frame by frame; the table check refuses records the patterns cannot fly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <set>

#include "match/support/fake_ball_peers.h"

namespace qx {
namespace {

using testing::BallRig;

// Builds the record for special s: every special shares attack, speed, sound and rebound speed,
// and only the specials listed below get parameters, the rest keeping the zeros of r{}. The table
// built from these records passes CheckShotTable with an empty reason, so each bad case below
// differs from an accepted table in one field only.
TQXShotRec MakeRecord(int s) {
  TQXShotRec r{};
  r.Attack = 20;
  r.Speed = 40;
  r.Sound = 10;
  r.ReboundSpeed = 20;
  // Cycles the picture through 0 to 8, so special 20, for example, takes picture 2.
  r.Picture = s % 9;
  auto& p = r.Param;
  switch (s) {
    case 1:  // climb 50 % of the distance, fly 40, home at 30, sink 5, no lower than -800
      p[0] = 50, p[1] = 40, p[2] = 30, p[3] = 5, p[4] = 10, p[5] = 8;
      break;
    case 2:
      // Special 2 differs from the default record only in its speed.
      r.Speed = 45;
      break;
    case 3:
      p[0] = 30, p[1] = 10, p[2] = 10, p[3] = 100;
      break;
    case 4:
      p[1] = 10, p[2] = 20, p[3] = 40;
      break;
    case 6:
      p[0] = 20, p[1] = 50;
      break;
    case 9:
      p[0] = 5, p[1] = 20, p[2] = 10, p[3] = 1, p[4] = 3, p[5] = 4, p[6] = 10;
      break;
    case 10:
      p[1] = 20, p[2] = 20, p[3] = 20, p[4] = 40, p[5] = 10, p[6] = 20, p[7] = 30;
      break;
    case 11:
      p[0] = 10, p[1] = 5;
      break;
    case 13:
      // The zero is written explicitly even though r{} already cleared it.
      p[0] = 8, p[1] = 5, p[2] = 0;
      break;
    case 14:
      p[0] = 8, p[1] = 5;
      break;
    case 16:
      p[0] = 15, p[1] = 20;
      break;
    case 17:
      p[0] = 20;
      break;
    case 19:
      p[0] = 10, p[1] = 30, p[2] = 8, p[3] = 5;
      break;
    default:
      break;
  }
  return r;
}

// Starts the same shot for every test: the thrower on side 0 at (10,000, 5,600), the aimed member
// on side 1 at (40,000, 7,000), and the ball at (12,000, 3,000, 5,600) moving 1,200 across and 30
// down. The whole table is filled first, so special selects one of the records made above.
void Launch(BallRig& r, int special) {
  for (int s = 0; s < kShotRecCount; ++s) {
    r.shots[s] = MakeRecord(s);
  }
  r.peers.cpu[0] = true;
  r.rec.State = static_cast<uint8_t>(TQXBallState::kShot);
  r.rec.Special = static_cast<int8_t>(special);
  r.rec.SpinStep = 15;
  r.rec.ThrowerSide = 0;
  r.rec.ThrowerMember = 0;
  r.rec.TargetSide = 1;
  r.rec.AimSide = 1;
  r.rec.AimMember = 0;
  r.peers.pos[0][0].X = 10000;
  r.peers.pos[0][0].Z = 5600;
  r.peers.pos[1][0].X = 40000;
  r.peers.pos[1][0].Z = 7000;
  r.pos.X = 12000;
  r.pos.Y = 3000;
  r.pos.Z = 5600;
  r.pos.FacingX = fxRight;
  r.pos.FacingZ = fzAcross;
  // Base and current velocity start equal; the homing test relies on a ball without a target
  // keeping exactly these values.
  r.pos.DX = r.rec.BaseDX = 1200;
  r.pos.DY = r.rec.BaseDY = -30;
  r.pos.DZ = r.rec.BaseDZ = 0;
}

TEST(ShotPatterns, EverySpecialFliesItsCourseInsideTheCourt) {
  // The only cells a flying ball may show: 0 to 13, plus 255.
  const std::set<int32_t> cells = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 255};
  for (int s = 0; s < kShotRecCount; ++s) {
    SCOPED_TRACE(s);
    BallRig r;
    Launch(r, s);
    int frames = 0;
    // The 600-frame cap turns a course that never ends into a failed EXPECT_LT instead of an
    // endless loop.
    for (; frames < 600 && r.rec.State == static_cast<uint8_t>(TQXBallState::kShot); ++frames) {
      r.ball.Update();
      r.ball.UpdateHitBox();
      ASSERT_TRUE(testing::OnCourt(r.pos));
      ASSERT_LE(r.pos.Y, 40000);
      ASSERT_LE(std::abs(r.pos.DX), 20000);
      ASSERT_LE(std::abs(r.pos.DY), 20000);
      ASSERT_LE(std::abs(r.pos.DZ), 20000);
      ASSERT_TRUE(cells.count(r.rec.Cell)) << r.rec.Cell;
      ASSERT_LE(r.rec.Hidden, 1);
      // The ball's own frame count rises by one per Update, so after the first update it reads 1
      // while frames is still 0.
      ASSERT_EQ(r.rec.Frames, frames + 1);
    }
    // Every course ends: the ball meets a wall, the floor or the ceiling.
    EXPECT_LT(frames, 600);
    EXPECT_NE(r.rec.State, static_cast<uint8_t>(TQXBallState::kShot));
  }
}

TEST(ShotPatterns, PauseAndStrikeHoldsThePositionThenReaims) {
  BallRig r;
  Launch(r, 4);  // stands from frame 10 to 30, re-aims at frame 31
  // Nine updates bring the shot to frame 9, just before the hold.
  for (int f = 1; f < 10; ++f) {
    r.ball.Update();
  }
  const int32_t x = r.pos.X, y = r.pos.Y;
  for (int f = 10; f <= 30; ++f) {
    r.ball.Update();
    ASSERT_EQ(r.pos.X, x) << f;
    ASSERT_EQ(r.pos.Y, y) << f;
  }
  r.ball.Update();
  // Flat re-aim at ScaleBallSpeed(40) = 128 toward (40,000, 7,000): dy 0.
  EXPECT_EQ(r.pos.DY, 0);
  EXPECT_GT(r.pos.DX, 0);
  EXPECT_GT(r.pos.DZ, 0);
  // Compares the squared speeds after integer division by 1,000, which absorbs rounding in the
  // re-aim: 128 × 128 / 1,000 = 16.
  EXPECT_EQ(r.pos.DX * r.pos.DX / 1000 + r.pos.DZ * r.pos.DZ / 1000, 128 * 128 / 1000);
}

TEST(ShotPatterns, StopAndGoSpendsHalfItsFlightStandingStill) {
  BallRig r;
  Launch(r, 11);
  // A flat shot at 300 per frame, so any frame without a change of x is a standing frame.
  r.pos.DY = r.rec.BaseDY = 0;
  r.pos.DX = r.rec.BaseDX = 300;
  int still = 0;
  for (int f = 1; f <= 80; ++f) {
    const int32_t x = r.pos.X;
    r.ball.Update();
    if (r.pos.X == x) {
      ++still;
    }
  }
  EXPECT_EQ(still, 40);
}

TEST(ShotPatterns, LobFallsByItsOwnGravityAndSkimSinksToTheFloorLine) {
  BallRig lob;
  Launch(lob, 17);  // UnscaleSpeed(20) = 6 per frame
  lob.ball.Update();
  // The base fall of -30 minus 6 gives -36, and one more frame gives -42.
  EXPECT_EQ(lob.pos.DY, -36);
  lob.ball.Update();
  EXPECT_EQ(lob.pos.DY, -42);

  BallRig skim;
  Launch(skim, 3);  // sinks at most 100 per frame toward 200, climbs from frame 30
  skim.ball.Update();
  // The sink is capped at 100, so 3,000 becomes 2,900, and 28 frames of 100 reach the line at 200.
  EXPECT_EQ(skim.pos.DY, -100);
  EXPECT_EQ(skim.pos.Y, 2900);
  for (int f = 2; f <= 28; ++f) {
    skim.ball.Update();
  }
  EXPECT_EQ(skim.pos.Y, 200);
  // At the line the height is set back to 200 before the move; the last sink
  // speed still applies this frame.
  skim.ball.Update();
  EXPECT_EQ(skim.pos.Y, 100);
  skim.ball.Update();  // frame 30: dy (30 - 30) x 10
  EXPECT_EQ(skim.pos.DY, 0);
  skim.ball.Update();
  EXPECT_EQ(skim.pos.DY, 10);
  EXPECT_EQ(skim.pos.Y, 110);
}

TEST(ShotPatterns, HomingSpecialsFlyStraightWithoutATarget) {
  // The homing specials; an aim member of -1 leaves them without a target.
  for (int s : {1, 2, 4, 10}) {
    SCOPED_TRACE(s);
    BallRig r;
    Launch(r, s);
    r.rec.AimMember = -1;
    for (int f = 0; f < 12; ++f) {
      r.ball.Update();
    }
    EXPECT_EQ(r.pos.DX, 1200);
    EXPECT_EQ(r.pos.DY, -30);
    EXPECT_EQ(r.pos.DZ, 0);
    // 12 frames at 1,200 from 12,000 end at 26,400.
    EXPECT_EQ(r.pos.X, 12000 + 12 * 1200);
  }
}

TEST(ShotTable, RefusesRecordsThePatternsCannotFly) {
  TQXShotRec table[kShotRecCount];
  for (int s = 0; s < kShotRecCount; ++s) {
    table[s] = MakeRecord(s);
  }
  EXPECT_EQ(CheckShotTable(table).reason, "");
  struct Bad {
    int special;
    int field;  // -1 sound, else parameter index
    int32_t value;
  };
  // Sounds of 128 and -1, zeros where a pattern needs a non-zero parameter, and 80, -85 and the
  // lowest int32 on special 10's second parameter are each refused.
  const Bad bad[] = {{0, -1, 128}, {5, -1, -1},  {9, 5, 0},
                     {10, 3, 0},   {11, 0, -2},  {13, 0, 0},
                     {14, 0, 0},   {16, 0, 0},   {19, 2, 0},
                     {10, 1, 80},  {10, 1, -85}, {10, 1, std::numeric_limits<int32_t>::min()}};
  for (const Bad& b : bad) {
    TQXShotRec t[kShotRecCount];
    std::copy(std::begin(table), std::end(table), t);
    if (b.field < 0) {
      t[b.special].Sound = b.value;
    } else {
      t[b.special].Param[b.field] = b.value;
    }
    EXPECT_EQ(CheckShotTable(t).error, TRangeError::kOutOfRange)
        << b.special << " " << b.field << " " << b.value;
  }
  // A table of 20 records instead of kShotRecCount is refused for its count.
  EXPECT_EQ(CheckShotTable(std::span<const TQXShotRec>(table, 20)).error, TRangeError::kWrongCount);
}

TEST(ShotTable, AbilityBytesAboveTheTableReadAsNone) {
  // Bytes 2 to 22 map to special byte - 2 (12 gives 10, 22 gives 20); 0, 1 and every byte from 23
  // up give -1.
  const struct {
    uint8_t byte;
    int special;
  } cases[] = {{0, -1}, {1, -1}, {2, 0}, {12, 10}, {22, 20}, {23, -1}, {255, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(SpecialFromAbilityByte(c.byte), c.special) << int(c.byte);
  }
}

}  // namespace
}  // namespace qx
