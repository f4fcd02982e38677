#include <gtest/gtest.h>

#include "match/match_math.h"
#include "match/support/match_fixture.h"

namespace qx::test {
namespace {

constexpr TKeyWord kB1 = ButtonBit(0);
constexpr TKeyWord kB2 = ButtonBit(1);

// A started match in which side 0's member `m` is the controlled player.
struct TControlled : TMatchFixture {
  explicit TControlled(int m, uint8_t control = 0) : TMatchFixture(control) {
    StartMatch();
    Step();  // the first step picks and builds
    Team(0).SetControlled(m);
    EXPECT_EQ(Team(0).Rec().Controlled, m);
  }
  TQXPlayer& P() { return Player(0, Team(0).Rec().Controlled); }
};

TEST(HumanControl, WalkAlongThePadAndTurnOnTheSpot) {
  TControlled fx(2);
  TQXPlayer& p = fx.P();
  const int32_t x0 = p.Pos->X;
  const int32_t speed = ScaleSpeed(fx.Const, p.Rank(kRankWalkX));
  fx.Step(kKeyRight);
  EXPECT_EQ(p.Rec->MType, mtWalk);
  fx.Step(kKeyRight);
  fx.Step(kKeyRight);
  EXPECT_EQ(p.Pos->X, x0 + 3 * speed);  // the walk moves from its first frame
  fx.Step();
  EXPECT_EQ(p.Rec->MType, mtStand);
  EXPECT_EQ(p.Rec->PadSide, 2);
}

TEST(HumanControl, JumpNeedsAFirstMotionChangeThenRisesWithTheTableSpeed) {
  {
    // Straight after Init the stand carries no flags, so the conditional jump is refused.
    TMatchFixture fresh;
    fresh.StartMatch();
    fresh.Player(0, 1).BeginJump(true);
    EXPECT_EQ(fresh.Player(0, 1).Rec->MType, mtStand);
  }
  TControlled fx(1);
  TQXPlayer& p = fx.P();
  p.SetMType(mtStand, true);
  ASSERT_EQ(+p.Rec->MFlags, 0x00C0);
  // Button 1 alone would duck before a loose ball; the combination pressed at once jumps.
  fx.Pad0.HandIn(kB1 | kB2);
  p.ManualControl();
  EXPECT_EQ(p.Rec->MType, mtTakeOff);
  int guard = 0;
  while (p.Rec->MType == mtTakeOff && guard++ < 20) {
    fx.Step();
  }
  EXPECT_EQ(p.Rec->MType, mtJump);
  EXPECT_GT(p.Pos->Y, 0);
  EXPECT_EQ(p.Rec->RiseTime, fx.Const.QXJP.BY / fx.Const.QXJP.GRV);
  while (p.Airborne() && guard++ < 200) {
    fx.Step();
  }
  EXPECT_EQ(p.Rec->MType, mtLanding);
  EXPECT_EQ(p.Pos->Y, 0);
}

TEST(HumanControl, DoubleTapDashesOnlyForInfielders) {
  // Right, release, right: the command shows on the frame after the second tap.
  const TKeyWord taps[] = {kKeyRight, 0, kKeyRight, kKeyRight};
  {
    TControlled fx(0);
    fx.Step(kKeyUp);  // a first motion change
    fx.Step();
    for (const TKeyWord w : taps) {
      fx.Step(w);
    }
    EXPECT_EQ(fx.P().Rec->MType, mtDash);
    EXPECT_EQ(fx.P().Pos->BaseFacing, 1);
    // Holding the opposite direction brakes.
    fx.Step(kKeyLeft);
    EXPECT_EQ(fx.P().Rec->MType, mtBrake);
  }
  {
    TControlled fx(4);
    for (const TKeyWord w : taps) {
      fx.Step(w);
    }
    EXPECT_NE(fx.P().Rec->MType, mtDash);
  }
}

TEST(HumanControl, OutfieldersWalkOnlyAlongTheirLine) {
  struct TCase {
    int Member;
    TKeyWord Word;
    bool Walks;
  };
  const TCase cases[] = {{4, kKeyUp, false},   {4, kKeyLeft, true},  {5, kKeyDown, false},
                         {5, kKeyRight, true}, {6, kKeyLeft, false}, {6, kKeyUp, true}};
  for (const TCase& c : cases) {
    TControlled fx(c.Member);
    fx.P().SetMType(mtStand, true);
    fx.Pad0.HandIn(c.Word);
    fx.P().ManualControl();
    EXPECT_EQ(fx.P().Rec->MType == mtWalk, c.Walks) << "member " << c.Member;
  }
}

TEST(HumanControl, HolderPassesWithButtonOneAndShootsWithButtonTwo) {
  for (const bool pass : {true, false}) {
    TControlled fx(2);
    TQXBallRec& b = fx.Block->BallRec;
    b.State = static_cast<uint8_t>(TQXBallState::kHeld);
    b.HolderSide = 0;
    b.HolderMember = 2;
    fx.Step(pass ? kB1 : kB2);
    EXPECT_EQ(fx.P().Rec->MType, pass ? mtPass : mtShot);
    // The throw's first frame releases the ball.
    EXPECT_EQ(b.State, static_cast<uint8_t>(pass ? TQXBallState::kPass : TQXBallState::kShot));
  }
}

TEST(HumanControl, DuckHoldsWhileButtonOneIsHeld) {
  TControlled fx(3);
  TQXBallRec& b = fx.Block->BallRec;
  b.State = static_cast<uint8_t>(TQXBallState::kHeld);
  b.HolderSide = 1;
  b.HolderMember = 0;
  fx.Step(kB1);
  ASSERT_EQ(fx.P().Rec->MType, mtDuck);
  for (int i = 0; i < 40; ++i) {
    fx.Step(kB1);
  }
  EXPECT_EQ(fx.P().Rec->MType, mtDuck);  // the six-frame pose is held
  for (int i = 0; i < 10; ++i) {
    fx.Step();
  }
  EXPECT_EQ(fx.P().Rec->MType, mtStand);
}

TEST(HumanControl, JumpDodgeWithoutAReceiverKeepsControl) {
  for (const int32_t receiver : {-1, 1}) {
    TControlled fx(2);
    TQXPlayer& p = fx.P();
    fx.Team(0).Rec().Receiver = receiver;
    // A pass of side 0 flies to the controlled player, who is in the air.
    TQXBallRec& b = fx.Block->BallRec;
    b.State = static_cast<uint8_t>(TQXBallState::kPass);
    b.ReceiverSide = 0;
    b.ReceiverMember = 2;
    b.ThrowerSide = 0;
    b.ThrowerMember = 5;
    p.Rec->MFlags = mfAirborne;
    p.SetMType(mtJump, true);
    p.Pos->Y = 5000;
    p.Pos->DY = 100;
    fx.Step(kB1);
    EXPECT_EQ(p.Rec->MType, mtJumpDodge);
    if (receiver < 0) {
      EXPECT_EQ(fx.Team(0).Rec().Controlled, 2);
    } else {
      EXPECT_EQ(fx.Team(0).Rec().Controlled, 1);
      EXPECT_EQ(fx.Player(0, 1).Rec->PassHandOver, 1);
      // The next frame the new controlled player ignores the pad once.
      const int32_t x = fx.Player(0, 1).Pos->X;
      fx.Step(kKeyRight);
      EXPECT_EQ(fx.Player(0, 1).Pos->X, x);
      EXPECT_EQ(fx.Player(0, 1).Rec->PassHandOver, 0);
    }
  }
}

}  // namespace
}  // namespace qx::test
