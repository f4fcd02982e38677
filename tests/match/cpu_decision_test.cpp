// Decisions of computer players and team-mates from hand-made positions: the
// dodge judgement, CPU defence and throw decisions, area keeping and the
// formation places.
#include <gtest/gtest.h>

#include <set>

#include "data/random.h"
#include "match/all_ob_tx.h"
#include "match/auto_action.h"
#include "match/support/match_fixture.h"

namespace qx {
namespace {

using test::TMatchFixture;

// A shot from side 0 flying along x toward side 1's infielder 0, who stands at
// (30,000, 0, 5,600) facing left (toward the ball).
struct TShotScene {
  // The control setting defaults to 2; the cases expecting a catch rely on this, since the case
  // that sets it to 0 expects a duck instead.
  explicit TShotScene(uint8_t control = 2) : F(control) {
    F.StartMatch();
    P().Pos->X = 30000;
    P().Pos->Y = 0;
    P().Pos->Z = 5600;
    P().Pos->FacingX = fxLeft;
    // aaNone leaves the player free; the case that sets aaDefend expects a duck instead of a jump.
    P().Ctx.Action = aaNone;
    TQXBallRec& b = F.Block->BallRec;
    b.State = static_cast<uint8_t>(TQXBallState::kShot);
    b.AimSide = 1;
    b.AimMember = 0;
    b.ThrowerSide = 0;
    b.ThrowerMember = 0;
    b.Special = -1;
    // With Predicted 0 no landing point is taken into account; the landing cases set it to 1
    // together with LandX and LandZ.
    b.Predicted = 0;
    Ball().X = 29000;
    Ball().Z = 5600;
    // The ball starts 1,000 left of the player at the same depth and moves +500 along x, toward
    // him.
    Ball().DX = 500;
    Ball().DZ = 0;
    Ball().FacingX = fxRight;
  }
  TQXPlayer& P() { return F.Player(1, 0); }
  TZahyou& Ball() { return F.Block->PosAt(kBallPosIndex); }
  // Builds a new thinker on every call, so changes made to the scene after construction are seen.
  TPlayerThink Think() { return TPlayerThink(P(), *F.Block, F.Env); }
  TMatchFixture F;
};

// Each case sets the ball's height Y and x, then applies Adjust, and checks the verdict of
// JudgeDodge; NoJump is the flag passed to it.
TEST(DodgeJudgementTest, CasesFromHandMadePositions) {
  struct TCase {
    const char* Name;
    int32_t Y;
    int32_t BallX;
    bool NoJump;
    // Runs after Y and BallX are set, so it can change anything else in the scene, including the
    // ball again.
    std::function<void(TShotScene&)> Adjust;
    TDodgeVerdict Want;
  };
  const auto none = [](TShotScene&) {};
  const std::vector<TCase> cases = {
      {"low shot in the jump box: jump", 500, 29000, false, none, dvJump},
      {"low shot, CPU defence at its front: catch", 500, 29000, true, none, dvCatch},
      {"between the jump and the no-dodge height: duck", 3000, 29000, false, none, dvDuck},
      {"above the no-dodge height: nothing", 5000, 29000, false, none, dvNone},
      {"far from the player: nothing", 500, 20000, false, none, dvNone},
      {"aimed at the other side: nothing", 500, 29000, false,
       [](TShotScene& s) { s.F.Block->BallRec.AimSide = 0; }, dvNone},
      {"a pass is no shot: nothing", 500, 29000, false,
       [](TShotScene& s) { s.F.Block->BallRec.State = static_cast<uint8_t>(TQXBallState::kPass); },
       dvNone},
      {"flagged special shot is only ducked", 500, 29000, false,
       [](TShotScene& s) {
         s.F.Block->BallRec.Special = 4;
         s.F.Block->ShotTable[4].Dodge = 1;
       },
       dvDuck},
      {"unflagged special shot may be jumped", 500, 29000, false,
       [](TShotScene& s) { s.F.Block->BallRec.Special = 4; }, dvJump},
      {"landing point far behind the player rules out the jump", 500, 29000, false,
       [](TShotScene& s) {
         s.F.Block->BallRec.Predicted = 1;
         s.F.Block->BallRec.LandX = 20000;
         s.F.Block->BallRec.LandZ = 5600;
       },
       dvNone},
      {"landing point ahead allows the jump", 500, 29000, false,
       [](TShotScene& s) {
         s.F.Block->BallRec.Predicted = 1;
         s.F.Block->BallRec.LandX = 40000;
         s.F.Block->BallRec.LandZ = 5600;
       },
       dvJump},
      {"busy player never jumps: duck", 500, 29000, false,
       [](TShotScene& s) { s.P().Ctx.Action = aaDefend; }, dvDuck},
      {"CPU defence from behind: duck", 500, 29000, true,
       [](TShotScene& s) { s.P().Pos->FacingX = fxRight; }, dvDuck},
      {"CPU defence at its front above 9,600: nothing", 10000, 29000, true,
       [](TShotScene& s) { s.F.Const.QXNAIYA.NONEDGY = 120; }, dvNone},
      {"human side never catches by judgement: duck", 500, 29000, true,
       [](TShotScene& s) { s.F.Scene.Settings.Control = 0; }, dvDuck},
      {"touching boxes do not hit", 500, 32000 + 400, false,
       [](TShotScene& s) { s.F.Block->BallRec.AimSide = 1; }, dvNone},
      {"outfielder never dodges", 500, 29000, false, [](TShotScene& s) { s.P().Infield = 0; },
       dvNone},
  };
  for (const TCase& c : cases) {
    TShotScene s;
    s.Ball().Y = c.Y;
    s.Ball().X = c.BallX;
    c.Adjust(s);
    // Verdicts are compared as ints so a mismatch prints as a number.
    EXPECT_EQ(static_cast<int>(s.Think().JudgeDodge(c.NoJump)), static_cast<int>(c.Want)) << c.Name;
    s.P().Infield = 1;
  }
}

TEST(DodgeJudgementTest, BallMovingAlongDepthUsesTheDeepJumpBox) {
  TShotScene s;
  s.Ball().X = 29500;
  s.Ball().DX = 0;
  s.Ball().DZ = 500;
  s.Ball().Y = 500;
  // Player z above the ball's: the box spans x - d .. x and z - w .. z + w.
  s.Ball().Z = 4000;
  // Ball at x 29,500, z 4,000 and height 500, moving along z toward the player at x 30,000, z
  // 5,600: a jump is expected.
  EXPECT_EQ(s.Think().JudgeDodge(false), dvJump);
  // A ball to the right of the player's x lies outside the box (it covers only smaller x).
  s.Ball().X = 30000 + 800;
  EXPECT_EQ(s.Think().JudgeDodge(false), dvNone);
}

// Four situations for CpuDefence: forced catch, duck from behind, forced no-catch, and the
// reaction wait range per computer level.
TEST(CpuDefenceTest, DuckCatchAndTheDebugSwitches) {
  {
    TShotScene s;  // low shot at its front: catch
    s.Ball().Y = 500;
    s.F.Const.QXDBG.CPUALLCATCH_F = 1;
    s.Think().CpuDefence();
    EXPECT_EQ(s.P().Ctx.Action, aaCpuCatch);
    // With CPUALLCATCH_F the catch always gets a reaction wait of 4.
    EXPECT_EQ(s.P().Rec->ReactWait, 4);
  }
  {
    TShotScene s;
    s.Ball().Y = 3000;  // from behind: ducked
    s.P().Pos->FacingX = fxRight;
    s.Think().CpuDefence();
    EXPECT_EQ(s.P().Ctx.Action, aaDuck);
    // A duck takes its reaction wait from the player's duck-reaction rank.
    EXPECT_EQ(s.P().Rec->ReactWait, s.P().Rank(kRankDuckReaction));
  }
  {
    TShotScene s;
    s.Ball().Y = 500;
    s.F.Const.QXDBG.CPUNOCATCH_F = 1;
    s.Think().CpuDefence();
    EXPECT_EQ(s.P().Ctx.Action, aaNone);
  }
  for (int level = kLevelVeryEasy; level <= kLevelVeryHard; ++level) {
    TShotScene s;
    s.Ball().Y = 500;
    s.F.Scene.Options[0].ComLevel = level;
    // Levels below normal use EASY_CATCH, normal uses NML_CATCH and higher levels HARD_CATCH; the
    // drawn wait must lie in 0 up to but not including that range.
    const int32_t range =
        level < kLevelNormal
            ? s.F.Const.QXCPU.EASY_CATCH
            : (level == kLevelNormal ? s.F.Const.QXCPU.NML_CATCH : s.F.Const.QXCPU.HARD_CATCH);
    s.Think().CpuDefence();
    EXPECT_EQ(s.P().Ctx.Action, aaCpuCatch) << level;
    EXPECT_GE(s.P().Rec->ReactWait, 0) << level;
    EXPECT_LT(s.P().Rec->ReactWait, range) << level;
  }
}

// CpuThrowDecision acts only while the holder stands: walking yields no action, standing yields
// aaCpuThrow with a step goal of 1..10, pads (0, 1), extra 1 and ActWait from the constants.
TEST(CpuThrowTest, DecisionOnlyWhenStandingIdleWithTheBall) {
  TMatchFixture f(2);
  f.StartMatch();
  TQXPlayer& p = f.Player(1, 0);
  TQXBallRec& b = f.Block->BallRec;
  b.State = static_cast<uint8_t>(TQXBallState::kHeld);
  b.HolderSide = 1;
  b.HolderMember = 0;
  p.Rec->MType = mtWalk;
  p.Ctx.Action = aaNone;
  const uint32_t seed = RandSeed;
  TPlayerThink(p, *f.Block, f.Env).CpuThrowDecision();
  EXPECT_EQ(p.Ctx.Action, aaNone);
  // No decision must mean no random draw, so later draws from the generator keep their sequence.
  EXPECT_EQ(RandSeed, seed) << "no draw without a decision";
  p.Rec->MType = mtStand;
  TPlayerThink(p, *f.Block, f.Env).CpuThrowDecision();
  EXPECT_EQ(p.Ctx.Action, aaCpuThrow);
  EXPECT_GE(p.Rec->StepGoal, 1);
  EXPECT_LE(p.Rec->StepGoal, 10);
  // Side 1's infielder runs toward the centre line: toward smaller x.
  EXPECT_EQ(p.Ctx.PadX, 0);
  EXPECT_EQ(p.Ctx.PadZ, 1);
  EXPECT_EQ(p.Ctx.Extra, 1);
  EXPECT_EQ(p.Rec->ActWait, f.Const.QXCPU.ACTWAIT);
}

// Over seeds 1..399, very easy yields exactly the release frames 10, 20, 23 and 33; normal yields
// more than four values, each in 10..19, 20..29 or 33..42.
TEST(CpuThrowTest, ReleaseFrameFixedAtLevelZeroAndSpreadAbove) {
  for (const int level : {kLevelVeryEasy, kLevelNormal}) {
    std::set<int32_t> frames;
    for (uint32_t seed = 1; seed < 400; ++seed) {
      TMatchFixture f(2);
      f.StartMatch();
      f.Scene.Options[0].ComLevel = level;
      TQXPlayer& p = f.Player(0, 1);
      p.Rec->LightJump = 0;
      TQXBallRec& b = f.Block->BallRec;
      b.State = static_cast<uint8_t>(TQXBallState::kHeld);
      b.HolderSide = 0;
      b.HolderMember = 1;
      p.Rec->MType = mtStand;
      p.Ctx.Action = aaNone;
      // Set just before the decision so each run draws from a known sequence.
      RandSeed = seed;
      TPlayerThink(p, *f.Block, f.Env).CpuThrowDecision();
      frames.insert(p.Rec->ReleaseFrame);
    }
    if (level == kLevelVeryEasy) {
      EXPECT_EQ(frames, (std::set<int32_t>{10, 20, 23, 33}));
    } else {
      EXPECT_GT(frames.size(), 4u);
      for (const int32_t r : frames) {
        EXPECT_TRUE((r >= 10 && r <= 19) || (r >= 20 && r <= 29) || (r >= 33 && r <= 42)) << r;
      }
    }
  }
}

// Side 0's member 1 is recovering while side 1's member 4 holds the ball; inside the box no action
// is taken and pads stay at (1, 1), and outside it aaReturn steers back toward the box.
TEST(AreaKeepingTest, RecoveringInfielderKeptAwayFromOutfielderFour) {
  TMatchFixture f(2);
  f.StartMatch();
  TQXPlayer& p = f.Player(0, 1);
  p.Rec->RecoveryCount = 5;
  p.Rec->RecoveryValue = 3;
  TQXBallRec& b = f.Block->BallRec;
  b.State = static_cast<uint8_t>(TQXBallState::kHeld);
  b.HolderSide = 1;
  b.HolderMember = 4;
  struct TCase {
    int32_t X, Z;
    uint8_t PadX, PadZ, Code;
  };
  // The box: own-side x 9,700 .. 23,300, z 2,100 .. 2,900.
  const TCase cases[] = {{16000, 2500, 1, 1, aaNone},
                         {16000, 5000, 1, 0, aaReturn},
                         {9000, 2500, 2, 1, aaReturn},
                         {24000, 2000, 0, 2, aaReturn}};
  for (const TCase& c : cases) {
    p.Pos->X = c.X;
    p.Pos->Z = c.Z;
    // Recovery value and context are reset per case, because the same player is reused for every
    // case.
    p.Rec->RecoveryValue = 3;
    p.Ctx = {};
    TPlayerThink t(p, *f.Block, f.Env);
    // Keep-or-cancel runs before the crouch-return check, as in the per-frame order these tests
    // use.
    t.ActKeepOrCancel();
    t.ActCrouchReturn();
    EXPECT_EQ(p.Ctx.Action, c.Code) << c.X << "," << c.Z;
    EXPECT_EQ(p.Ctx.PadX, c.PadX) << c.X << "," << c.Z;
    EXPECT_EQ(p.Ctx.PadZ, c.PadZ) << c.X << "," << c.Z;
  }
}

// Four members of one row with no jitter: DefencePlace puts members 0..3 at the two ends and the
// two third points between them, for both a front row (controlled member 0) and a back row (none
// controlled).
TEST(FormationTest, FourInARowSpreadOverEndsAndThirdPoints) {
  for (const bool front : {false, true}) {
    TMatchFixture f(2);
    f.StartMatch();
    TQXTeamRec& t = f.Team(0).Rec();
    const int row = front ? 0 : 1;
    t.Controlled = front ? 0 : -1;
    t.BallZone = 0;
    t.RowCount[row] = 4;
    const TConstFORMATION& k = f.Const.QXFORMATION;
    for (int m = 0; m < 4; ++m) {
      t.MemberRow[m] = row;
      t.MemberCol[m] = m;
      t.JitterX[m] = 0;
      t.JitterZ[m] = 0;
    }
    std::vector<int32_t> zs;
    std::vector<int32_t> want;
    for (int m = 0; m < 4; ++m) {
      TQXPlayer& p = f.Player(0, m);
      zs.push_back(TPlayerThink(p, *f.Block, f.Env).DefencePlace().Z);
      // Each player's line has its own margins (its rank row).
      const int32_t margin =
          (front ? k.DFSYOKOZ + p.Rank(kRankFrontSideMarginZ) : k.DFRYOKOZ) * 100;
      const int32_t e0 = 9200 - margin;
      const int32_t e1 = 2200 + margin;
      // For example a margin of 1,000 gives ends 3,200 and 8,200, a third of 1,666, and places
      // 3,200, 4,866, 6,532 and 8,200.
      const int32_t third = (e0 - e1) / 3;
      const int32_t at[4] = {e1, e1 + third, e1 + 2 * third, e0};
      want.push_back(at[m]);
    }
    EXPECT_EQ(zs, want) << front;
  }
}

// Side 0 holds the ball and member 3 sits in row 0, column 3, with CentreSet on; standing at z
// 3,000, its formation move must raise z toward WingZ[2] = 8,000, so PadZ is 2.
TEST(FormationTest, StaleFourPlaceOffenceRowStaysOnTheWing) {
  TMatchFixture f(2);
  f.StartMatch();
  TQXTeamRec& t = f.Team(0).Rec();
  TQXBallRec& b = f.Block->BallRec;
  b.State = static_cast<uint8_t>(TQXBallState::kHeld);
  b.HolderSide = 0;
  b.HolderMember = 0;
  t.CentreSet = 1;
  t.MemberRow[3] = 0;
  t.MemberCol[3] = 3;
  t.WingX = 20000;
  t.WingZ[2] = 8000;
  TQXPlayer& p = f.Player(0, 3);
  p.Pos->X = 20000;
  p.Pos->Z = 3000;
  p.Rec->MFlags |= mfJumpable;
  p.Rec->SupportIndex = 0;
  t.BehindX = 0;
  t.BehindZ = 0;
  p.Ctx = {};
  p.Ctx.Action = aaSupport;
  TPlayerThink(p, *f.Block, f.Env).ActFormation();
  EXPECT_EQ(p.Ctx.PadZ, 2) << "steered toward WingZ[2]";
}

// Side 0's outfielder 4 throws with OutfieldTarget 0 while the front row has two members,
// Grid[0][0] = 2 and Grid[0][1] = 1; asking each infielder in turn must not change the target.
TEST(OutfieldCatchTest, AskingEveryInfielderLeavesTheTargetChoiceAlone) {
  TMatchFixture f(2);
  f.StartMatch();
  TQXTeamRec& t = f.Team(0).Rec();
  t.RowCount[0] = 2;
  t.Grid[0][0] = 2;
  t.Grid[0][1] = 1;
  TQXBallRec& b = f.Block->BallRec;
  b.State = static_cast<uint8_t>(TQXBallState::kShot);
  b.Special = -1;
  b.ThrowerSide = 0;
  b.ThrowerMember = 4;
  b.OutfieldTarget = 0;
  std::vector<uint8_t> codes;
  for (int m = 0; m < 4; ++m) {
    TQXPlayer& p = f.Player(0, m);
    p.Ctx = {};
    TPlayerThink(p, *f.Block, f.Env).ActOutfieldCatch();
    codes.push_back(p.Ctx.Action);
  }
  EXPECT_EQ(b.OutfieldTarget, 0);
  // Only the infielder the throw goes to meets it.
  EXPECT_EQ(codes, (std::vector<uint8_t>{aaNone, aaNone, aaMeetShot, aaNone}));
}

// Which stored action codes ActKeepOrCancel carries into this frame's action for each ball state;
// pads are always left neutral at (1, 1).
TEST(ActionWordTest, CodesKeptOrDroppedFromFrameToFrame) {
  struct TCase {
    const char* Name;
    uint8_t Code;
    TQXBallState State;
    bool Holds;
    uint8_t Want;
  };
  const TCase cases[] = {
      {"return is chosen afresh", aaReturn, TQXBallState::kLoose, false, aaNone},
      {"chase kept while a shot flies", aaChase, TQXBallState::kShot, false, aaChase},
      {"chase dropped once the ball is loose", aaChase, TQXBallState::kLoose, false, aaNone},
      {"approach kept while a pass flies", aaApproach, TQXBallState::kPass, false, aaApproach},
      {"defence place never kept", aaDefend, TQXBallState::kHeld, false, aaNone},
      {"jump catch kept while a pass flies", aaJumpCatch, TQXBallState::kPass, false, aaJumpCatch},
      {"meeting kept while a shot flies", aaMeetShot, TQXBallState::kShot, false, aaMeetShot},
      {"meeting dropped after it", aaMeetShot, TQXBallState::kLoose, false, aaNone},
      {"CPU throw kept while holding", aaCpuThrow, TQXBallState::kHeld, true, aaCpuThrow},
      {"CPU throw dropped without the ball", aaCpuThrow, TQXBallState::kShot, false, aaNone},
      {"third dodge kind always kept", aaDodge3, TQXBallState::kLoose, false, aaDodge3},
      {"reserved code dropped", aaReserved, TQXBallState::kLoose, false, aaNone},
      {"walk-off always kept", aaWalkOff, TQXBallState::kLoose, false, aaWalkOff},
      {"duck dropped when no shot comes", aaDuck, TQXBallState::kLoose, false, aaNone},
  };
  for (const TCase& c : cases) {
    TMatchFixture f(2);
    f.StartMatch();
    TQXPlayer& p = f.Player(1, 2);  // not the controlled member
    // Member 0 is made the controlled one, so member 2 is thought for by the code.
    f.Team(1).Rec().Controlled = 0;
    TQXBallRec& b = f.Block->BallRec;
    b.State = static_cast<uint8_t>(c.State);
    // -1 marks that no one holds the ball.
    b.HolderSide = c.Holds ? 1 : -1;
    b.HolderMember = c.Holds ? 2 : -1;
    p.Rec->Action = c.Code;
    TPlayerThink(p, *f.Block, f.Env).ActKeepOrCancel();
    EXPECT_EQ(p.Ctx.Action, c.Want) << c.Name;
    EXPECT_EQ(p.Ctx.PadX, 1) << c.Name;
    EXPECT_EQ(p.Ctx.PadZ, 1) << c.Name;
  }
}

// A kept duck against a shot at height 3,000 counts its reaction wait down by one per call, here 3
// to 2.
TEST(ActionWordTest, KeptDuckCountsItsReactionDown) {
  TShotScene s;
  s.Ball().Y = 3000;
  s.P().Rec->Action = aaDuck;
  s.P().Rec->ReactWait = 3;
  s.Think().ActKeepOrCancel();
  EXPECT_EQ(s.P().Ctx.Action, aaDuck);
  EXPECT_EQ(s.P().Rec->ReactWait, 2);
}

// The first call for an outfielder meeting a shot at height 9,000 sets MeetDelay to 8; with PadX 2
// the player must not walk on frames 1..7 and walks on the eighth.
TEST(CarryOutTest, OutfielderMeetingAStoppedShotMovesAgainOnTheEighthFrame) {
  TMatchFixture f(2);
  f.StartMatch();
  TQXPlayer& p = f.Player(0, 4);
  TZahyou& ball = f.Block->PosAt(kBallPosIndex);
  ball.X = 1000;
  ball.Z = 500;
  ball.Y = 9000;
  p.Rec->MType = mtStand;
  p.Rec->MFlags = 0;
  p.Ctx = {};
  p.Ctx.Action = aaMeetShot;
  TPlayerThink(p, *f.Block, f.Env).CarryOutAction();
  EXPECT_EQ(p.Rec->MeetDelay, 8);
  for (int frame = 1; frame <= 8; ++frame) {
    p.Ctx = {};
    p.Ctx.Action = aaMeetShot;
    p.Ctx.PadX = 2;
    TPlayerThink(p, *f.Block, f.Env).CarryOutAction();
    EXPECT_EQ(p.Rec->MType == mtWalk, frame == 8) << frame;
  }
}

// At ball phase 5, keep-or-cancel, reposition and carry-out in this order must store aaWalkOff
// with PadX 2, start a dash and face x 1.
TEST(CarryOutTest, WalkOffTurnsAndDashesTowardTheOwnEnd) {
  TMatchFixture f(2);
  f.StartMatch();
  f.Block->BallRec.Phase = 5;
  TQXPlayer& p = f.Player(1, 2);
  p.Rec->MType = mtStand;
  p.Rec->MFlags = 0;
  p.Ctx = {};
  TPlayerThink t(p, *f.Block, f.Env);
  t.ActKeepOrCancel();
  t.ActReposition();
  t.CarryOutAction();
  EXPECT_EQ(p.Rec->Action, aaWalkOff);
  EXPECT_EQ(p.Rec->PadX, 2);
  EXPECT_EQ(p.Rec->MType, mtDash);
  EXPECT_EQ(p.Pos->FacingX, 1);
}

// ActChaseBall for side 0 outfielders at (20,000, z 5,000): only a member whose number matches
// ReachZone[0] chases in these cases; a target mostly off in z moves along z at walking pace, one
// far along x dashes along x.
TEST(ChaseTest, OutfieldersChaseALooseBallInTheirZone) {
  struct TCase {
    const char* Name;
    int Member;
    int32_t LandX, LandZ;
    int32_t OtherOwner;  // owner with the other side's reach
    int32_t Zone;
    uint8_t Code, PadX, PadZ, Dash;
  };
  // The outfielder stands at (20,000, z 5,000); the ball belongs to side 0's zone.
  const TCase cases[] = {
      {"near in x, far in z", 4, 20300, 9000, 0, 4, aaChase, 1, 2, 0},
      {"far along x: dash", 4, 30000, 5500, 0, 4, aaChase, 2, 1, 1},
      {"another zone: no chase", 4, 30000, 5500, 0, 5, aaNone, 1, 1, 0},
      {"owners disagree: x first", 5, 10000, 9000, 1, 5, aaChase, 0, 1, 1},
      {"owners disagree, back outfielder: z first", 6, 10000, 9000, 1, 6, aaChase, 1, 2, 1},
  };
  for (const TCase& c : cases) {
    TMatchFixture f(2);
    f.StartMatch();
    TQXPlayer& p = f.Player(0, c.Member);
    p.Pos->X = 20000;
    p.Pos->Z = 5000;
    p.Pos->Y = 0;
    p.Rec->MFlags = 0;
    p.Rec->LeftGround = 0;
    TQXBallRec& b = f.Block->BallRec;
    b.State = static_cast<uint8_t>(TQXBallState::kLoose);
    b.ReachOwner[0] = 0;
    b.ReachOwner[1] = c.OtherOwner;
    b.ReachZone[0] = c.Zone;
    b.LandX = c.LandX;
    b.LandZ = c.LandZ;
    // Called after the player and ball are placed and before the decision, so the chase works from
    // these positions.
    p.UpdateDistances();
    p.Ctx = {};
    TPlayerThink(p, *f.Block, f.Env).ActChaseBall(false);
    EXPECT_EQ(p.Ctx.Action, c.Code) << c.Name;
    EXPECT_EQ(p.Ctx.PadX, c.PadX) << c.Name;
    EXPECT_EQ(p.Ctx.PadZ, c.PadZ) << c.Name;
    EXPECT_EQ(p.Ctx.Extra, c.Dash) << c.Name;
  }
}

// Front row with controlled member 3: member 1's place z is one of the two ends or the middle,
// chosen by row count, its column and the controlled player's z.
TEST(FormationTest, FrontRowPlacesAroundTheControlledPlayer) {
  struct TCase {
    int32_t Count;
    int32_t ControlledZ;
    int32_t Col;
    int Want;  // 0 end 0, 1 end 1, 2 middle
  };
  // One member takes the end away from the controlled player (z 3,000 gives end 0, z 8,000 end 1);
  // with two, column 0 takes end 1; with three, columns 0, 1 and 2 take end 1, the middle and end
  // 0.
  const TCase cases[] = {{1, 3000, 0, 0}, {1, 8000, 0, 1}, {2, 0, 0, 1}, {2, 0, 1, 0},
                         {3, 0, 0, 1},    {3, 0, 1, 2},    {3, 0, 2, 0}};
  for (const TCase& c : cases) {
    TMatchFixture f(2);
    f.StartMatch();
    TQXTeamRec& t = f.Team(0).Rec();
    t.Controlled = 3;
    f.Player(0, 3).Pos->Z = c.ControlledZ;
    t.BallZone = 0;
    t.RowCount[0] = c.Count;
    t.MemberRow[1] = 0;
    t.MemberCol[1] = c.Col;
    t.JitterX[1] = 0;
    t.JitterZ[1] = 0;
    TQXPlayer& p = f.Player(0, 1);
    const int32_t margin = (f.Const.QXFORMATION.DFSYOKOZ + p.Rank(kRankFrontSideMarginZ)) * 100;
    // 5,700 is halfway between 2,200 and 9,200.
    const int32_t want[3] = {9200 - margin, 2200 + margin, 5700};
    EXPECT_EQ(TPlayerThink(p, *f.Block, f.Env).DefencePlace().Z, want[c.Want])
        << c.Count << "/" << c.Col << "/" << c.ControlledZ;
  }
}

}  // namespace
}  // namespace qx
