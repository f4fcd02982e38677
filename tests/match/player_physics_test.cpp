#include <gtest/gtest.h>

#include "data/int_math.h"
#include "match/court.h"
#include "match/match_math.h"
#include "match/support/match_fixture.h"

namespace qx::test {
namespace {

struct TPhysics : TMatchFixture {
  TPhysics() {
    StartMatch();
    Block->BallRec.Phase = 2;
  }
  TQXPlayer& P(int side = 0, int member = 1) { return Player(side, member); }
};

TEST(PlayerPhysics, KnockedBackPlayerWrapsRoundTheCourtEnds) {
  TPhysics fx;
  TQXPlayer& p = fx.P();
  p.SetMType(mtKnock8, true);
  p.Rec->Wrap = 1;
  p.Rec->KnockTime = -1;
  p.Pos->X = 51150;
  p.Pos->Y = 5000;
  p.Pos->DX = 100;
  p.Pos->DY = 0;
  p.MovePhysics();
  EXPECT_EQ(p.Pos->X, 1);
  EXPECT_EQ(p.Rec->Wrap, 1);  // no knock-back count running: it may wrap again

  p.Rec->KnockTime = 10;
  p.Pos->X = 50;
  p.Pos->DX = -100;
  p.MovePhysics();
  EXPECT_EQ(p.Pos->X, 51199);
  EXPECT_EQ(p.Rec->Wrap, 0);

  // Without Wrap the end wall stops it and bounces it back.
  p.Pos->X = 51150;
  p.Pos->DX = 100;
  p.MovePhysics();
  EXPECT_EQ(p.Pos->X, 51200);
  EXPECT_LT(p.Pos->DX, 0);
  EXPECT_EQ(p.Rec->KnockTime, -1);
}

TEST(PlayerPhysics, FallIsCappedAndLandingWithoutSpeedGetsNoSlide) {
  TPhysics fx;
  TQXPlayer& p = fx.P();
  p.Rec->MFlags = mfAirborne;
  p.SetMType(mtJump, true);
  p.Pos->Y = 30000;
  p.Pos->DY = -2000;
  p.MovePhysics();
  EXPECT_EQ(p.Pos->Y, 30000 - 800);
  EXPECT_EQ(p.Pos->DY, -800);
  // A landing with a slide speed but no horizontal speed holds the landing pose instead.
  p.Pos->Y = 100;
  p.Pos->DY = -200;
  p.Pos->DX = 0;
  p.Pos->DZ = 0;
  p.Rec->HoldTime = 300;
  p.MovePhysics();
  EXPECT_EQ(p.Rec->MType, mtLanding);
  EXPECT_EQ(p.Pos->Y, 0);
  EXPECT_EQ(p.Rec->HoldTime, 0);
  EXPECT_EQ(p.Rec->HoldTime2, p.Rank(kRankLandingPause));
}

TEST(PlayerPhysics, LandingFromADashJumpSlidesAlongTheFlight) {
  TPhysics fx;
  TQXPlayer& p = fx.P();
  p.Rec->MFlags = mfAirborne | mfDashing;
  p.SetMType(mtJump, true);
  p.Pos->Y = 50;
  p.Pos->DY = -100;
  p.Pos->DX = 300;
  p.Pos->DZ = 0;
  p.Rec->HoldTime = 300;
  p.MovePhysics();
  ASSERT_EQ(p.Rec->MType, mtLanding);
  EXPECT_EQ(p.Rec->SlideDirX, fx.Const.QXETC.FCTOVEKMAG);
  EXPECT_EQ(p.Rec->SlideDirZ, 0);
  const int32_t x = p.Pos->X;
  p.MovePhysics();
  EXPECT_EQ(p.Pos->X - x, ApplyPercent(300, fx.Const.QXETC.FCTOVEKMAG));
  EXPECT_EQ(p.Rec->HoldTime, 298);
}

TEST(PlayerPhysics, BrakeSlowsFasterEachFrame) {
  TPhysics fx;
  TQXPlayer& p = fx.P();
  p.SetMType(mtBrake, true);
  p.Pos->DX = 1000;
  const int32_t k = p.Rank(kRankFriction);
  int32_t prev = p.Pos->DX;
  for (int i = 1; i <= 4; ++i) {
    p.MovePhysics();
    EXPECT_EQ(prev - p.Pos->DX, i * k) << i;
    prev = p.Pos->DX;
  }
}

TEST(PlayerPhysics, DashAcceleratesAndAZeroIntervalOnlyStopsTheAcceleration) {
  for (const int32_t interval : {1, 0}) {
    TPhysics fx;
    fx.Const.QXNAIYA.DSACCITV = interval;
    TQXPlayer& p = fx.P(0, 0);
    fx.Team(0).SetControlled(0);
    p.Pos->ResetFacing(fxRight);
    p.SetMType(mtDash, true);
    for (int i = 0; i < 30; ++i) {
      fx.Pad0.HandIn(kKeyRight);
      p.MovePhysics();
    }
    const int32_t base = ScaleSpeed(fx.Const, p.Rank(kRankDashSpeed));
    const int32_t top = base + ScaleSpeed(fx.Const, p.Rank(kRankDashAccelMost));
    EXPECT_EQ(p.Pos->DX, interval > 0 ? top : base) << interval;
  }
}

TEST(PlayerPhysics, OwnAreaByAutoAction) {
  struct TCase {
    const char* Name;
    int Member;
    uint8_t Action;
    int32_t StartZ;
    int32_t DZ;
    int32_t WantZ;
  };
  const TCase cases[] = {
      {"Member4KeptOnItsLine", 4, 0, 9000, 0, 10000},
      {"Member5KeptOnItsLine", 5, 0, 1500, 0, 600},
      {"Member4HeldBeyondItsLine", 4, 1, 10300, -500, 10000},
      {"Member4FreeAwayFromTheCourt", 4, 1, 10000, 500, 10500},
      {"Member5HeldBeforeItsLine", 5, 1, 500, 500, 600},
      {"Member5FreeAwayFromTheCourt", 5, 1, 600, -500, 100},
      {"InfielderInsideTheSideLines", 1, 0, 1000, 0, 2200},
      {"OtherActionsUnrestricted", 4, 3, 5000, 0, 5000},
  };
  for (const TCase& c : cases) {
    TPhysics fx;
    TQXPlayer& p = fx.P(0, c.Member);
    // A brake with no friction this frame carries the velocity through the move unchanged.
    p.SetMType(mtBrake, true);
    p.Rec->Action = c.Action;
    p.Pos->Z = c.StartZ;
    p.Pos->DZ = c.DZ;
    p.Pos->DX = 0;
    p.Pos->BrakeCount = -1;
    p.MovePhysics();
    EXPECT_EQ(p.Pos->Z, c.WantZ) << c.Name;
  }
}

TEST(PlayerPhysics, WalkingInfielderKeepsBehindTheEndLineAtItsKeptDepth) {
  // Beyond a side line and just inside where the slanted end line would lie at that depth: the
  // depth comes back to the side line first, and the end line is taken at that depth.
  struct TCase {
    int Side;
    int32_t Z;
    int32_t SideX;  // own-side x
    int32_t WantZ;
  };
  for (const TCase& c : {TCase{0, 1000, 7100, 2200}, TCase{1, 10000, 9000, 9200}}) {
    TPhysics fx;
    TQXPlayer& p = fx.P(c.Side, 1);
    p.SetMType(mtWalk, true);
    p.Rec->Action = 0;
    p.Rec->PadX = 1;
    p.Rec->PadZ = 1;
    p.Pos->Z = c.Z;
    p.SetSideX(c.SideX);
    p.MovePhysics();
    EXPECT_EQ(p.Pos->Z, c.WantZ) << "side " << c.Side;
    EXPECT_EQ(p.GetSideX(), EndLineX(c.WantZ)) << "side " << c.Side;
  }
}

TEST(PlayerPhysics, ZeroGravityDoesNotDivide) {
  TPhysics fx;
  fx.Const.QXJP.GRV = 0;
  TQXPlayer& p = fx.P();
  p.Rec->MFlags = mfAirborne;
  p.SetMType(mtJump, true);
  p.Pos->Y = 3000;
  p.Pos->DY = 200;
  p.MovePhysics();
  EXPECT_EQ(p.Rec->LandingKnown, 1);
  p.SetMType(mtTakeOff, true);
  p.StartJump();
  EXPECT_EQ(p.Rec->RiseTime, 0);
}

// A player jumps as a player makes it jump (the pad's jump combination, stepped frame by frame
// through the match) and flies the arc its take-off speed and gravity give. On the n-th frame of
// the flight its height is n * BY - g * n * (n + 1) / 2 (the gravity is taken before the move);
// the arc tops where the speed turns and ends on the first frame below the floor.
TEST(PlayerPhysics, AJumpFliesTheArcOfItsTakeOffSpeedAndGravity) {
  constexpr TKeyWord kJumpCombination = ButtonBit(0) | ButtonBit(1);
  constexpr int kTakeOffMostFrames = 20;
  constexpr int kFlightMostFrames = 400;
  constexpr int kStrongGrade = 4;
  constexpr int kNormalMember = 1;
  constexpr int kLightJumper = 3;  // the fixture's rosters give member 3 the light-jump flag
  struct TCase {
    const char* Name;
    int Member;
    int32_t Grade;          // the options' gravity grade
    int32_t StrongGravity;  // GRVSS, 1/100 pixel per frame per frame (0: as shipped)
    int32_t LightGravity;   // GRVWW (0: as shipped)
    int32_t Apex;           // 1/100 pixel
    int ApexFrame;          // frame of the flight on which the apex is reached
    int LandingFrame;       // frame of the flight on which the player is back on the floor
  };
  const TCase cases[] = {
      // As shipped: BY 420, GRV 16.
      {"normal gravity", kNormalMember, 2, 0, 0, 5304, 26, 52},
      {"strong gravity", kNormalMember, kStrongGrade, 32, 0, 2548, 13, 26},
      // A light jumper takes the lightest gravity whatever the grade.
      {"light jumper", kLightJumper, kStrongGrade, 32, 11, 7809, 38, 76},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMatchFixture fx;
    ASSERT_EQ(fx.Const.QXJP.BY, 420);
    ASSERT_EQ(fx.Const.QXJP.GRV, 16);
    if (c.StrongGravity != 0) {
      fx.Const.QXJP.GRVSS = c.StrongGravity;
    }
    if (c.LightGravity != 0) {
      fx.Const.QXJP.GRVWW = c.LightGravity;
    }
    fx.Scene.Options[0].Gravity = c.Grade;
    fx.StartMatch();
    fx.Step();  // the first step picks and builds
    fx.Team(0).SetControlled(c.Member);
    TQXPlayer& p = fx.Player(0, c.Member);
    // A first motion change, after which a jump may begin from the stand.
    fx.Step(kKeyUp);
    fx.Step();
    ASSERT_EQ(p.Rec->MType, mtStand);
    ASSERT_EQ(p.Pos->Y, 0);
    fx.Step(kJumpCombination);
    ASSERT_EQ(p.Rec->MType, mtTakeOff);
    for (int f = 0; f < kTakeOffMostFrames && p.Rec->MType == mtTakeOff; ++f) {
      fx.Step();
    }
    ASSERT_EQ(p.Rec->MType, mtJump) << "the take-off never ended in a jump";
    ASSERT_GT(p.Pos->Y, 0) << "the jump never left the ground";
    int32_t apex = 0;
    int apex_frame = 0;
    int frame = 1;
    for (; p.Rec->MType == mtJump && frame < kFlightMostFrames; ++frame) {
      // In the air every frame until the landing.
      ASSERT_TRUE(p.Airborne()) << "frame " << frame;
      if (p.Pos->Y > apex) {
        apex = p.Pos->Y;
        apex_frame = frame;
      }
      fx.Step();
    }
    EXPECT_EQ(p.Rec->MType, mtLanding);
    EXPECT_EQ(p.Pos->Y, 0);
    EXPECT_EQ(apex, c.Apex);
    EXPECT_EQ(apex_frame, c.ApexFrame);
    EXPECT_EQ(frame, c.LandingFrame);
  }
}

TEST(PlayerPhysics, LandingPredictionStaysOnTheCourtForAnySpeed) {
  TPhysics fx;
  TQXPlayer& p = fx.P();
  struct TCase {
    int32_t DY;
    int32_t DX;
    int32_t G;
    int32_t WantX;
  };
  // An ordinary jump: up for 20 frames to 10,000, down for 20 more.
  // Extreme speeds (a damaged snapshot) neither overflow nor leave the court.
  for (const TCase& c :
       {TCase{1000, 10, 50, 12000 + 10 * 40}, TCase{2000000000, 2000000000, 1, 51200},
        TCase{2000000000, -2000000000, 2147483647, 12000}, TCase{-2000000000, 2000000000, 1, 12000},
        TCase{1, -2000000000, 1, 0}}) {
    p.Pos->X = 12000;
    p.Pos->Y = 0;
    p.Pos->DY = c.DY;
    p.Pos->DX = c.DX;
    p.Rec->LandingKnown = 0;
    p.PredictJumpLanding(c.G);
    EXPECT_EQ(p.Rec->LandingX, c.WantX) << c.DY << " " << c.DX << " " << c.G;
    EXPECT_EQ(p.Rec->LandingKnown, 1);
  }
}

TEST(Camera, FollowsWithinTheViewLimit) {
  TCamera cam;
  for (int x = 0; x <= 51200; x += 800) {
    cam.FollowTarget(x);
    EXPECT_EQ(cam.ScrollX, 0);
  }
  cam.Setup(432, 0, 1, 1, 0, 2);
  cam.Reset();
  int32_t lo = 0;
  for (int i = 0; i < 200; ++i) {
    cam.FollowTarget(0);
    lo = cam.ScrollX < lo ? cam.ScrollX : lo;
  }
  EXPECT_EQ(lo, -80);
  cam.FollowTarget(51200);
  EXPECT_EQ(cam.ScrollX, -78);  // at most two pixels a call
}

TEST(MatchMath, SoundPositionAndRows) {
  EXPECT_EQ(SoundPanFromX(0, 2), -600);
  EXPECT_EQ(SoundPanFromX(51200, 1), 300);
  const TSoundMix floor = SoundMixFromDistance(600, 0);
  EXPECT_EQ(floor.Ground, 100);
  EXPECT_EQ(floor.Height, 0);
  EXPECT_EQ(floor.Depth, 0);
  const TSoundMix far = SoundMixFromDistance(10000, 0);
  EXPECT_EQ(far.Depth, 100);
  EXPECT_EQ(far.Ground, 0);
  const TSoundMix high = SoundMixFromDistance(600, 30000);  // 300 px up: faded to 25 %
  EXPECT_EQ(high.Height, 25);
  const int32_t rows[][2] = {{0, 0},  {3, 0},  {4, 1},  {5, 1},  {6, 2},  {8, 3},
                             {10, 3}, {11, 4}, {13, 5}, {15, 5}, {16, 6}, {-1, 6}};
  for (const auto& r : rows) {
    EXPECT_EQ(RatingToLevel(r[0]), r[1]) << r[0];
  }
  EXPECT_EQ(LevelAsIs(6), 6);
  EXPECT_EQ(LevelAsIs(7), 0);
}

}  // namespace
}  // namespace qx::test
