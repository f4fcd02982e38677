#include <gtest/gtest.h>

#include <cstring>

#include "match/support/match_fixture.h"

namespace qx::test {
namespace {

// The ball in the hands of (side, member).
void HoldBall(TMatchFixture& fx, int side, int member) {
  TQXBallRec& b = fx.Block->BallRec;
  b.State = static_cast<uint8_t>(TQXBallState::kHeld);
  b.HolderSide = side;
  b.HolderMember = member;
}

TEST(TeamControl, PickControlledTakesTheNearestInfielderAndClearsOnlyAnInfieldersMark) {
  TMatchFixture fx;
  fx.StartMatch();
  TQXTeamRec& r = fx.Team(0).Rec();
  r.JitterZ[3] = -50;
  r.FormKind = 4;
  r.CtrlMark[2] = 1;
  // An outfielder in control (after catching) and nobody in control have no mark to clear.
  for (const int32_t old : {5, 6, -1}) {
    r.Controlled = old;
    fx.Team(0).PickControlled(true);
    EXPECT_EQ(r.JitterZ[3], -50);
    EXPECT_EQ(r.FormKind, 4);
  }
  // The ball lies at the centre line: member 2 (x 20,000, z 7,000) is nearest.
  EXPECT_EQ(r.Controlled, 2);
  r.CtrlMark[2] = 1;
  TZahyou& ball = fx.Block->PosAt(kBallPosIndex);
  ball.X = 11000;
  ball.Z = 3000;
  EXPECT_EQ(fx.Team(0).PickControlled(true), 1);
  EXPECT_EQ(r.CtrlMark[2], 0);

  // With nobody able to act the side has no controlled member, and the hash takes member 0.
  for (int m = 0; m < 4; ++m) {
    fx.Player(0, m).Rec->MFlags = mfCannotAct;
  }
  EXPECT_EQ(fx.Team(0).PickControlled(true), -1);
  uint32_t h1 = 0;
  fx.Team(0).Checksum(h1);
  r.Controlled = 0;
  uint32_t h2 = 0;
  fx.Team(0).Checksum(h2);
  EXPECT_EQ(h1, h2);
}

TEST(TeamControl, HumanSideHandsControlToTheNearestAfterIdlingAndACpuSideNever) {
  for (const uint8_t control : {0, 2}) {
    TMatchFixture fx(control);
    fx.StartMatch();
    fx.Step();
    // Control sits on a far player while the ball lies loose.
    fx.Team(0).Rec().Controlled = 0;
    fx.Team(0).Rec().HandOverCount = 0;
    const int32_t limit = fx.Const.QXNAIYA.MOVCTRLTIME;
    for (int i = 0; i < limit; ++i) {
      fx.Step();
    }
    EXPECT_EQ(fx.Team(0).Rec().Controlled, 0) << +control;
    fx.Step();
    if (control == 0) {
      EXPECT_EQ(fx.Team(0).Rec().Controlled, 2);
      EXPECT_EQ(fx.Team(0).Rec().HandOverCount, 0);
    } else {
      EXPECT_EQ(fx.Team(0).Rec().HandOverCount, 0);
    }
  }
}

TEST(TeamControl, HandOverCountWithNobodyInControlStaysZero) {
  TMatchFixture fx;
  fx.StartMatch();
  fx.Step();
  for (int m = 0; m < 4; ++m) {
    fx.Player(0, m).SetMType(mtKnock8, true);  // nobody can act
  }
  fx.Step();
  EXPECT_EQ(fx.Team(0).Rec().Controlled, -1);
  EXPECT_EQ(fx.Team(0).Rec().HandOverCount, 0);
}

TEST(TeamFormation, CpuDefenceListsFourCandidatesAtMost) {
  TMatchFixture fx(2);
  fx.StartMatch();
  TQXTeamRec& r = fx.Team(1).Rec();
  r.Controlled = 1;
  fx.Team(1).BuildDefence();
  // Formation type 1 on a CPU side: rows of 0, 2 and 2 places, then the last of row 0 moves
  // back (row 0 is empty here, so nothing moves).
  EXPECT_EQ(r.RowCount[0], 0);
  EXPECT_EQ(r.RowCount[1], 2);
  EXPECT_EQ(r.RowCount[2], 2);
  EXPECT_EQ(r.Grid[1][0], 3);
  EXPECT_EQ(r.Grid[1][1], 2);
  EXPECT_EQ(r.Grid[2][0], 1);
  EXPECT_EQ(r.Grid[2][1], 0);
  EXPECT_EQ(r.Grid[0][0], -1);
  for (int m = 0; m < 4; ++m) {
    EXPECT_GE(r.JitterX[m], -50);
    EXPECT_LE(r.JitterX[m], 50);
  }
}

TEST(TeamFormation, HumanDefenceLeavesTheControlledPlayerOutAndNobodyWhenAllAreOut) {
  TMatchFixture fx;
  fx.StartMatch();
  TQXTeamRec& r = fx.Team(0).Rec();
  r.Controlled = 3;
  fx.Team(0).BuildDefence();  // formation type 0: 0, 3, 0
  EXPECT_EQ(r.Grid[1][0], 2);
  EXPECT_EQ(r.Grid[1][1], 1);
  EXPECT_EQ(r.Grid[1][2], 0);
  EXPECT_EQ(r.RowCount[1], 3);
  EXPECT_EQ(r.FormKind, 2);

  for (int m = 0; m < 3; ++m) {
    fx.Player(0, m).Rec->Out = 1;
  }
  fx.Team(0).BuildDefence();
  for (const auto& row : r.Grid) {
    for (const int32_t place : row) {
      EXPECT_EQ(place, -1);
    }
  }
}

TEST(TeamFormation, PickTargetStaysInsideRowZero) {
  TMatchFixture fx;
  fx.StartMatch();
  TQXTeamRec& r = fx.Team(0).Rec();
  TQXBallRec& b = fx.Block->BallRec;
  // Empty front row: the result is member 0, whatever the index says.
  std::memset(r.Grid, 0xFF, sizeof(r.Grid));
  r.RowCount[0] = 0;
  b.OutfieldTarget = -1;
  EXPECT_EQ(fx.Team(0).PickTarget(4), 0);
  b.OutfieldTarget = 3;
  EXPECT_EQ(fx.Team(0).PickTarget(5), 0);

  r.Grid[0][0] = 2;
  r.Grid[0][1] = 1;
  r.RowCount[0] = 2;
  b.OutfieldTarget = -1;
  EXPECT_EQ(fx.Team(0).PickTarget(4), 1);  // the last place
  b.OutfieldTarget = -1;
  EXPECT_EQ(fx.Team(0).PickTarget(5), 2);  // the first place
  b.OutfieldTarget = -1;
  fx.Player(0, 6).Pos->Z = 3500;  // member 1 stands at z 3,000, member 2 at 7,000
  EXPECT_EQ(fx.Team(0).PickTarget(6), 1);
  // A fresh press toward side 0's own end (left) steps the index back, never past the first place.
  const auto press_toward_own_end = [&fx] {
    fx.Pad0.HandIn(0);
    fx.Pad0.HandIn(kKeyLeft);
  };
  for (const int32_t from : {0, 1}) {
    b.OutfieldTarget = from;
    press_toward_own_end();
    EXPECT_EQ(fx.Team(0).PickTarget(4), 2);
    EXPECT_EQ(b.OutfieldTarget, 0);
  }
  // An infielder's question reads the place without setting or stepping the index.
  b.OutfieldTarget = -1;
  EXPECT_EQ(fx.Team(0).PickTarget(1), 2);
  EXPECT_EQ(b.OutfieldTarget, -1);
  // A peek answers as the pick would with no press, and neither reads the pad nor keeps the index.
  b.OutfieldTarget = 1;
  press_toward_own_end();
  EXPECT_EQ(fx.Team(0).PeekTarget(4), 1);
  EXPECT_EQ(b.OutfieldTarget, 1);
  b.OutfieldTarget = -1;
  EXPECT_EQ(fx.Team(0).PeekTarget(4), 1);
  EXPECT_EQ(fx.Team(0).PeekTarget(6), 1);
  EXPECT_EQ(b.OutfieldTarget, -1);
}

TEST(TeamFormation, HolderOffenceCentresOnTheHolder) {
  TMatchFixture fx;
  fx.StartMatch();
  HoldBall(fx, 1, 2);
  fx.Team(1).BuildHolderOffence();
  const TQXTeamRec& r = fx.Team(1).Rec();
  const TQXPlayer& h = fx.Player(1, 2);  // own-side x 20,000, z 7,000: band 5
  EXPECT_EQ(r.FormKind, 0);
  EXPECT_EQ(r.BackX, 51200 - (fx.Const.QXFORMATION.OFIBEHLXE - 8) * 100);
  EXPECT_EQ(r.BehindX, 51200 - (20000 - fx.Const.QXFORMATION.OFIBEHDIST * 100));
  EXPECT_EQ(r.WingX, 51200 - 20000);
  EXPECT_EQ(r.WingZ[0], 2600);
  EXPECT_EQ(r.WingZ[1], 7000 + (2600 - 7000) / 2);
  EXPECT_EQ(r.WingZ[2], 8800);
  EXPECT_EQ(r.Supporters[0], 0);
  EXPECT_EQ(r.Supporters[1], 1);
  EXPECT_EQ(r.Supporters[2], 3);
  EXPECT_EQ(r.Supporters[3], 2);
  EXPECT_EQ(fx.Player(1, 3).Rec->SupportIndex, 2);
  EXPECT_EQ(h.Pos->Z, 7000);
}

TEST(TeamStep, CentreOfFourOpponentsIsTheMeanOfTheEdgeMidpoints) {
  TMatchFixture fx;
  fx.StartMatch();
  HoldBall(fx, 0, 0);
  fx.Step();
  // Side 1's infielders stand at own-side x 12,000, 11,000, 20,000, 19,000 and z 7,000,
  // 3,000, 7,000, 3,000: the edge midpoints average to x 15,500, z 5,000.
  const TQXTeamRec& r = fx.Team(0).Rec();
  EXPECT_EQ(r.CentreSet, 1);
  EXPECT_EQ(r.CentreZ, 5000);
  EXPECT_EQ(r.CentreX, 51200 - 15500);
  EXPECT_EQ(r.CentreX2, 51200 - 15500);
}

TEST(TeamStep, CentreStaysBetweenTheEndLineAndTheCentreLine) {
  // Own-side x of all four opponents, then the centre's two x values (the second one may
  // come nearer the end line) as own-side x.
  struct CentreCase {
    int32_t opponentsX;
    int32_t centreX;
    int32_t centreX2;
  };
  for (const CentreCase& c : {CentreCase{30000, 25200, 25200}, CentreCase{25200, 25200, 25200},
                              CentreCase{8000, 9000, 8000}, CentreCase{7000, 9000, 7400}}) {
    SCOPED_TRACE(c.opponentsX);
    TMatchFixture fx;
    fx.StartMatch();
    HoldBall(fx, 0, 0);
    for (int m = 0; m < 4; ++m) {
      fx.Player(1, m).SetSideX(c.opponentsX);
    }
    fx.Step();
    const TQXTeamRec& r = fx.Team(0).Rec();
    EXPECT_EQ(r.CentreX, 51200 - c.centreX);
    EXPECT_EQ(r.CentreX2, 51200 - c.centreX2);
  }
}

TEST(TeamStep, IdlePlayersAreThoseWithoutAnActionOrInFormation) {
  TMatchFixture fx;
  fx.StartMatch();
  TQXPlayer& p = fx.Player(0, 1);
  for (int code = aaNone; code <= aaWalkOff; ++code) {
    SCOPED_TRACE(code);
    p.Rec->Action = static_cast<uint8_t>(code);
    const bool idle = code == aaNone || code == aaSupport || code == aaDefend || code == aaMeetShot;
    EXPECT_EQ(p.IsAvailable(true), idle);
    EXPECT_TRUE(p.IsAvailable(false));
  }
}

TEST(TeamStep, ForcedOutsFromTheConstants) {
  TMatchFixture fx;
  fx.Const.QXDBG.T1DEAD = 2;
  fx.StartMatch();
  fx.Block->BallRec.Phase = 0;  // the forced outs run before play starts as well
  fx.Step();
  EXPECT_EQ(fx.Player(0, 0).Rec->Out, 0);
  EXPECT_EQ(fx.Player(0, 1).Rec->Out, 0);
  EXPECT_EQ(fx.Player(0, 2).Rec->Out, 1);
  EXPECT_EQ(fx.Player(0, 3).Rec->Out, 1);
  EXPECT_EQ(fx.Player(1, 3).Rec->Out, 0);
}

TEST(TeamStep, SideQueries) {
  TMatchFixture fx(1);
  fx.StartMatch();
  EXPECT_FALSE(fx.Team(0).IsCpu());
  EXPECT_TRUE(fx.Team(1).IsCpu());
  EXPECT_FALSE(fx.Team(1).IsLastMan());
  for (int m = 0; m < 4; ++m) {
    fx.Player(1, m).Rec->Revives = 0;
  }
  for (int m = 0; m < 3; ++m) {
    fx.Player(1, m).Rec->Out = 1;
  }
  EXPECT_TRUE(fx.Team(1).IsLastMan());
  EXPECT_FALSE(fx.Team(1).IsBeaten());
  fx.Player(1, 3).Rec->Out = 1;
  EXPECT_TRUE(fx.Team(1).IsBeaten());
  EXPECT_EQ(fx.Team(0).CountEnemyOut(), 4);
  fx.Player(1, 2).Rec->Revives = 1;  // member 2 may still come back
  EXPECT_FALSE(fx.Team(1).IsBeaten());
  EXPECT_EQ(fx.Team(1).CountOut(), 3);
}

}  // namespace
}  // namespace qx::test
