// The ball inside a whole match: catching and aiming, the shot kinds and
// launches, pass parameters, and computer matches that stay on the court and
// repeat exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "data/random.h"
#include "match/ball.h"
#include "match/match_math.h"
#include "match/player.h"
#include "match/support/fake_ball_peers.h"
#include "match/support/match_fixture.h"
#include "match/team.h"

namespace qx {
namespace {

// Wraps a whole-match fixture whose ball is built by MatchBallFactory and reports its tallies into
// `results`, so each test can read per-side counts straight from this struct.
struct BallMatch {
  // `results` is declared before `fx`, so it is already constructed when `fx`'s constructor
  // receives a pointer to it. Reordering the two members would hand the factory an array that does
  // not exist yet. The test that wants a computer match passes 2 as `control`.
  explicit BallMatch(uint8_t control = 0) : fx(control, MatchBallFactory(Outputs(results))) {}
  // The returned outputs hold only a pointer to the caller's array, so they stay valid only while
  // that BallMatch lives.
  static TBallOutputs Outputs(std::array<TQXMatchResult, 2>& r) {
    TBallOutputs o;
    o.Results = &r;
    return o;
  }
  // Downcasts the fixture's generic ball object; this relies on MatchBallFactory having built a
  // TQXBall.
  TQXBall& Ball() { return static_cast<TQXBall&>(fx.Objs->Ball()); }
  // The ball record lives in the fixture's shared block, so a field set through Rec() is what the
  // ball reads on its next call or step.
  TQXBallRec& Rec() { return fx.Block->BallRec; }

  std::array<TQXMatchResult, 2> results{};
  test::TMatchFixture fx;
};

// Two fresh computer matches of 3,000 frames each must keep the ball on the court every frame and
// end in byte-identical state. Any unseeded or order-dependent randomness would make the second
// run differ.
TEST(BallMatch, ComputerMatchesStayOnTheCourtAndRepeatExactly) {
  // Holds the first run's end state, compared against the second run's.
  std::vector<uint8_t> first;
  for (int run = 0; run < 2; ++run) {
    BallMatch m(2);
    m.fx.StartMatch();
    for (int f = 0; f < 3000; ++f) {
      m.fx.Step();
      const TZahyou& p = *m.Ball().Pos;
      // ASSERT rather than EXPECT, so a run stops at the first frame the ball leaves the court
      // instead of flooding the log.
      ASSERT_TRUE(testing::OnCourt(p));
    }
    if (run == 0) {
      first = m.fx.StateBytes();
    } else {
      EXPECT_EQ(first, m.fx.StateBytes());
    }
  }
}

// For shots and passes, standing and jumping, from both sides and from infield and outfield
// members, the ball must settle as stopped or held within 1,200 frames without leaving the court.
TEST(BallMatch, ThrowsFlyUntilTheBallRestsOrIsCaught) {
  struct Throw {
    int side, member;
    bool pass, jump;
  };
  const Throw throws[] = {{0, 0, false, false}, {0, 2, false, true}, {1, 1, false, false},
                          {0, 4, false, false}, {1, 6, false, true}, {0, 0, true, false},
                          {1, 5, true, false},  {0, 6, true, true}};
  for (const Throw& t : throws) {
    // Packs the case into one number for the trace; for example side 1, member 6, jump shot gives
    // 6 + 10 + 0 + 1000 = 1016.
    SCOPED_TRACE(t.member + 10 * t.side + 100 * t.pass + 1000 * t.jump);
    BallMatch m;
    m.fx.StartMatch();
    TQXPlayer& p = m.fx.Player(t.side, t.member);
    // Gives the thrower the ball first; the two flags are the facing and quiet switches named in
    // the last test, here no turning and quiet.
    m.Ball().CatchBall(p, false, true);
    if (t.pass) {
      m.Ball().LaunchPass(p, t.jump);
      ASSERT_EQ(m.Rec().State, static_cast<uint8_t>(TQXBallState::kPass));
    } else {
      m.Ball().LaunchShot(p, t.jump);
      ASSERT_EQ(m.Rec().State, static_cast<uint8_t>(TQXBallState::kShot));
    }
    // `f` lives outside the loop so the check after it can tell a break (settled) from running out
    // all 1,200 frames.
    int f = 0;
    for (; f < 1200; ++f) {
      m.fx.Step();
      const TZahyou& b = *m.Ball().Pos;
      ASSERT_TRUE(testing::OnCourt(b));
      const uint8_t st = m.Rec().State;
      if (st == static_cast<uint8_t>(TQXBallState::kStopped) ||
          st == static_cast<uint8_t>(TQXBallState::kHeld)) {
        break;
      }
    }
    EXPECT_LT(f, 1200);
  }
}

// A non-quiet catch at kick-off must make side 0 the holder and possessor, aim at an opposing
// member between 0 and 3, and leave side 1 controlling exactly that aimed member.
TEST(BallMatch, KickOffCatchGivesTheBallAndAimsAcrossTheCourt) {
  BallMatch m;
  m.fx.StartMatch();
  TQXPlayer& p = m.fx.Player(0, 0);
  m.Ball().CatchBall(p, false, false);
  EXPECT_EQ(m.Rec().State, static_cast<uint8_t>(TQXBallState::kHeld));
  EXPECT_EQ(m.Rec().HolderSide, 0);
  EXPECT_EQ(m.Rec().HolderMember, 0);
  EXPECT_EQ(m.Rec().TargetSide, 1);
  EXPECT_EQ(m.Rec().PossessionSide, 0);
  // facing right at the other half: some opposing infielder is aimed at
  EXPECT_EQ(m.Rec().AimSide, 1);
  EXPECT_GE(m.Rec().AimMember, 0);
  EXPECT_LE(m.Rec().AimMember, 3);
  EXPECT_EQ(m.fx.Team(1).Rec().Controlled, m.Rec().AimMember);
  EXPECT_EQ(m.Rec().ReceiverSide, 0);
  EXPECT_EQ(m.Rec().DefenderSide, 1);
  EXPECT_GE(m.Rec().DefenderMember, 0);
  EXPECT_EQ(m.Rec().PassCount, 0);
}

// Sides, members and position numbers come from the match's own records: a bad one is a
// fault of the match code, loud in a debug build (a release build folds it into range).
TEST(BallMatchDeathTest, BadSidesMembersAndPositionsAreLoud) {
  // EXPECT_DEBUG_DEATH needs the message only in a debug build. In a release build the call simply
  // runs, so each bad index (member 7, side 2, one past the effect and position counts) must then
  // not crash.
  BallMatch m;
  m.fx.StartMatch();
  EXPECT_DEBUG_DEATH(m.fx.Objs->Player(0, 7), "player out of range");
  EXPECT_DEBUG_DEATH(m.fx.Objs->Team(2), "side out of range");
  EXPECT_DEBUG_DEATH(m.fx.Objs->Effect(kEffectCount), "effect out of range");
  EXPECT_DEBUG_DEATH(m.fx.Block->PosAt(kPosCount), "position record out of range");
}

// Airborne, unable-to-act opponents count as targets only up to the height limit. With members 0
// to 3 at limit + 1 except member 2 exactly at the limit, only member 2 qualifies; raising it by
// one leaves no target (-1).
TEST(BallMatch, KnockedFlyingOpponentsAboveTheLimitAreNoTarget) {
  BallMatch m;
  m.fx.StartMatch();
  TQXPlayer& p = m.fx.Player(0, 0);
  // FLYTAGY is scaled by 100 into position units, the same scale that makes 1,600 mean 16 pixels
  // elsewhere in these tests.
  const int32_t limit = m.fx.Const.QXSHOOT.FLYTAGY * 100;
  for (int e = 0; e < 4; ++e) {
    TQXPlayer& o = m.fx.Player(1, e);
    o.Rec->MFlags = mfAirborne | mfCannotAct;
    o.Pos->Y = e == 2 ? limit : limit + 1;
  }
  EXPECT_EQ(m.Ball().ChooseTarget(p, true), 2);
  m.fx.Player(1, 2).Pos->Y = limit + 1;
  EXPECT_EQ(m.Ball().ChooseTarget(p, true), -1);
}

// A back outfielder facing along x gets no aim on a human side (control 0). With control 2 it aims
// at side 1's controlled member, here set to 3.
TEST(BallMatch, BackOutfielderFacingAwayAimsOnlyOnACpuSide) {
  for (uint8_t control : {0, 2}) {
    SCOPED_TRACE(control);
    BallMatch m(control);
    m.fx.StartMatch();
    TQXPlayer& p = m.fx.Player(0, 6);
    p.Pos->FacingZ = fzAcross;  // looking along x: no facing window at all
    p.Rec->BackPush = 0;
    m.fx.Team(1).Rec().Controlled = 3;
    m.Ball().CatchBall(p, false, true);
    if (control == 0) {
      EXPECT_EQ(m.Rec().AimMember, -1);
    } else {
      EXPECT_EQ(m.Rec().AimSide, 1);
      EXPECT_EQ(m.Rec().AimMember, 3);
    }
  }
}

// Covers all 36 combinations of outfielder (4 to 6), facing-x, facing-z and pad side. The receiver
// must always be one of side 1's members 0 to 6, never -1.
TEST(BallMatch, OutfieldersAlwaysHaveAFirstReceiver) {
  for (int member : {4, 5, 6}) {
    for (uint8_t fx : {0, 1}) {
      for (uint8_t fz : {0, 1, 2}) {
        for (uint8_t pad_side : {0, 1}) {
          BallMatch m;
          m.fx.StartMatch();
          TQXPlayer& p = m.fx.Player(1, member);
          m.Ball().CatchBall(p, false, true);
          p.Pos->FacingX = fx;
          p.Pos->FacingZ = fz;
          p.Rec->PadSide = pad_side;
          // Facing and pad side change after the catch, so AimAfterCatch is called again to
          // re-choose the receiver from the new values.
          m.Ball().AimAfterCatch(p);
          EXPECT_EQ(m.Rec().ReceiverSide, 1);
          EXPECT_GE(m.Rec().ReceiverMember, 0) << member << int(fx) << int(fz);
          EXPECT_LE(m.Rec().ReceiverMember, 6);
        }
      }
    }
  }
}

// Worked for facing near: member 3 at depth 5,000 is nearest the holder's 5,600, so it comes
// first. Moving it to 4,000 ties it with member 1, and the lower member wins. With member 1 moved
// to x 25,300 it drops out, so a press from 3 goes to 2.
TEST(BallMatch, InfieldReceiverChoice) {
  // Side 0's member 0 holds the ball at x 10,000, z 5,600 facing its own back
  // line; its team-mates stand at (x1, 4,000), (9,000, 3,000) and (9,500, z3).
  struct RecvCase {
    const char* name;
    uint8_t facingZ;
    int32_t x1, z3;
    int current;          // the ball's receiver beforehand, -1 none
    bool press;           // the direction of the facing newly pressed
    uint8_t rememberedZ;  // the facing-z of the previous choice
    bool lastMan;
    int expect;
  };
  const RecvCase cases[] = {
      {"near: nearest the catcher's depth first", fzNear, 8000, 5000, -1, false, fzNear, false, 3},
      {"near: at the same depth the lower member first", fzNear, 8000, 4000, -1, false, fzNear,
       false, 1},
      {"near: the current receiver stays", fzNear, 8000, 5000, 1, false, fzNear, false, 1},
      {"near: a press steps on", fzNear, 8000, 5000, 1, true, fzNear, false, 2},
      {"near: a press from the last wraps", fzNear, 8000, 5000, 2, true, fzNear, false, 3},
      {"near: a press after turning starts over", fzNear, 8000, 5000, 1, true, fzFar, false, 3},
      {"near: the front half is left out", fzNear, 25300, 5000, 3, true, fzNear, false, 2},
      {"far: only the one ahead", fzFar, 8000, 7000, -1, false, fzFar, false, 3},
      {"far: nobody ahead, farthest back first", fzFar, 8000, 5000, -1, false, fzFar, false, 1},
      {"sideways: within the depth band, nearest the centre first", fzAcross, 8000, 5000, -1, false,
       fzAcross, false, 3},
      {"last infielder standing", fzNear, 8000, 5000, -1, false, fzNear, true, -1},
  };
  for (const RecvCase& c : cases) {
    SCOPED_TRACE(c.name);
    BallMatch m;
    m.fx.StartMatch();
    TQXPlayer& p = m.fx.Player(0, 0);
    m.Ball().CatchBall(p, false, true);
    // Member 0 is the holder itself; only members 1 to 3 are candidates.
    const int32_t at[4][2] = {{10000, 5600}, {c.x1, 4000}, {9000, 3000}, {9500, c.z3}};
    for (int i = 0; i < 4; ++i) {
      TQXPlayer& t = m.fx.Player(0, i);
      t.Pos->X = at[i][0];
      t.Pos->Z = at[i][1];
      // Clearing flags and recovery makes every candidate eligible, so only position, facing,
      // press and `Out` decide. The last-man case marks 1 to 3 out, leaving nobody (-1).
      t.Rec->MFlags = 0;
      t.Rec->RecoveryCount = 0;
      t.Rec->Out = (c.lastMan && i > 0) ? 1 : 0;
    }
    p.Pos->FacingX = fxLeft;
    p.Pos->FacingZ = c.facingZ;
    // With no current receiver, the side is set to -1 alongside member -1.
    m.Rec().ReceiverSide = c.current >= 0 ? 0 : -1;
    m.Rec().ReceiverMember = c.current;
    m.Rec().ReceiverFacingZ = c.rememberedZ;
    const TKeyWord toward =
        c.facingZ == fzNear ? kKeyDown : (c.facingZ == fzFar ? kKeyUp : kKeyLeft);
    // A frame with no keys comes first, so a key given on the second frame counts as newly pressed
    // rather than held.
    m.fx.Pad0.HandIn(0);
    m.fx.Pad0.HandIn(c.press ? toward : 0);
    EXPECT_EQ(m.Ball().ChooseInfieldReceiver(p), c.expect);
  }
}

// For each kind of catch, checks which tallies move and the pass count afterward. A completed pass
// raises it from 3 to 4, a pick-up of a loose ball resets it to 0, and shots or interceptions
// leave it at 3. An intercepted pass counts for the catcher's side and against the other.
TEST(BallMatch, CatchCountsAndTurnsTowardTheBall) {
  struct CatchCase {
    const char* name;
    TQXBallState state;
    int receiverSide;  // of a pass
    int catcherSide, catcherMember;
    int32_t dx, dz;  // the ball's velocity
    uint8_t facingX, facingZ;
    int catches, intercepts, intercepted;  // of the catcher's side, the other side
    int passCount;                         // after the catch, from 3 before
  };
  const CatchCase cases[] = {
      {"shot caught by its target side", TQXBallState::kShot, -1, 1, 0, -900, 100, fxRight,
       fzAcross, 1, 0, 0, 3},
      {"shot along the depth", TQXBallState::kShot, -1, 1, 0, 100, 900, fxLeft, fzNear, 1, 0, 0, 3},
      {"shot falling straight down", TQXBallState::kShot, -1, 1, 0, 0, 0, fxRight, fzAcross, 1, 0,
       0, 3},
      {"shot caught by its own side", TQXBallState::kShot, -1, 0, 4, 300, -900, fxLeft, fzFar, 0, 0,
       0, 3},
      {"pass intercepted", TQXBallState::kPass, 0, 1, 1, -500, 0, fxRight, fzAcross, 0, 1, 1, 3},
      {"pass completed", TQXBallState::kPass, 0, 0, 1, 500, 0, fxLeft, fzAcross, 0, 0, 0, 4},
      {"pick-up", TQXBallState::kLoose, -1, 1, 2, 0, 0, fxRight, fzAcross, 0, 0, 0, 0},
  };
  for (const CatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    BallMatch m;
    m.fx.StartMatch();
    TQXBallRec& b = m.Rec();
    b.State = static_cast<uint8_t>(c.state);
    b.ThrowerSide = 0;
    b.ThrowerMember = 0;
    b.TargetSide = 1;
    b.AimSide = 1;
    b.AimMember = 0;
    b.ReceiverSide = c.receiverSide;
    // A receiver member is set only for the pass cases, matching the side of -1 for shots and
    // pick-ups.
    b.ReceiverMember = c.receiverSide >= 0 ? 1 : -1;
    b.PassCount = 3;
    m.Ball().Pos->DX = c.dx;
    m.Ball().Pos->DZ = c.dz;
    TQXPlayer& p = m.fx.Player(c.catcherSide, c.catcherMember);
    // Starting turned the other way along x means a passing facing check proves the catch itself
    // turned the catcher.
    p.Pos->FacingX = c.facingX == fxLeft ? fxRight : fxLeft;  // facing away before the catch
    p.Pos->FacingZ = fzAcross;
    // The pick-up case catches without turning, so its facing is not checked.
    const bool face = c.state != TQXBallState::kLoose;
    m.Ball().CatchBall(p, face, true);
    const int other = 1 - c.catcherSide;
    EXPECT_EQ(m.results[c.catcherSide].Catches, c.catches);
    EXPECT_EQ(m.results[c.catcherSide].Intercepts, c.intercepts);
    EXPECT_EQ(m.results[other].Intercepted, c.intercepted);
    EXPECT_EQ(b.PassCount, c.passCount);
    EXPECT_EQ(b.HolderSide, c.catcherSide);
    EXPECT_EQ(b.HolderMember, c.catcherMember);
    EXPECT_EQ(b.PossessionSide, c.catcherSide);
    if (face) {
      EXPECT_EQ(p.Pos->FacingX, c.facingX);
      EXPECT_EQ(p.Pos->FacingZ, c.facingZ);
    }
  }
}

// One row of the shot-kind table: shot rule option, pose flags, run-up steps, air time, whether
// the thrower moves, special skill and the four special bytes, with the kind CheckSpecialTiming
// must return.
struct TimingCase {
  const char* name;
  uint8_t shotRule;
  bool jumping;
  bool dashing;
  int32_t steps, airTime;
  bool moving;
  uint8_t skill;
  uint8_t specials[4];  // ability bytes 10..13
  int expect;
};

// The cases show the rule option deciding whether a special byte is used. Rule 3 takes each slot's
// byte, rules 0 and 1 give 2 for the early dash, and rule 2 gives 11. A byte of 23 falls back to
// 1, and a jump at air time 8 is nice (4) but at 11 is not (1). While moving, skill 3 loses the
// nice jump and skill 5 keeps it.
TEST(BallMatch, ShotKindFromRunUpAndJumpTiming) {
  const TimingCase cases[] = {
      {"standing", 2, false, false, 0, 0, false, 15, {7, 7, 7, 7}, 0},
      {"all special, dash-jump", 3, true, true, 0, 0, false, 0, {7, 0, 0, 0}, 9},
      {"all special, jump", 3, true, false, 0, 0, false, 0, {0, 0, 7, 0}, 10},
      {"all special, early dash", 3, false, true, 2, 0, false, 0, {0, 0, 0, 7}, 11},
      {"all special, dash", 3, false, true, 6, 0, false, 0, {0, 7, 0, 0}, 8},
      {"no specials, early dash", 1, false, true, 2, 0, false, 0, {0, 0, 0, 7}, 2},
      {"normal, early dash", 2, false, true, 2, 0, false, 0, {0, 0, 0, 7}, 11},
      {"reversed, early dash", 0, false, true, 2, 0, false, 0, {0, 0, 0, 7}, 2},
      {"byte above the table", 3, true, false, 0, 0, false, 0, {0, 0, 23, 0}, 1},
      {"jump nice, still", 2, true, false, 0, 8, false, 3, {0, 0, 0, 0}, 4},
      {"jump nice, moving, low skill", 2, true, false, 0, 8, true, 3, {0, 0, 0, 0}, 1},
      {"jump nice, moving", 2, true, false, 0, 8, true, 5, {0, 0, 0, 0}, 4},
      {"jump, out of the window", 2, true, false, 0, 11, false, 15, {0, 0, 0, 0}, 1},
      {"dash nice at step 11", 2, false, true, 11, 0, false, 10, {0, 0, 0, 0}, 6},
      {"dash-jump", 2, true, true, 0, 30, false, 0, {0, 0, 0, 0}, 3},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.name);
    BallMatch m;
    m.fx.StartMatch();
    m.fx.Scene.Options[0].ShotRule = c.shotRule;
    TQXPlayer& p = m.fx.Player(0, 0);
    // The ability is copied so the edits never touch the player's own ability data. `p.Ability`
    // then points at a local that lives only for this loop pass.
    TQXCharAbility a = *p.Ability;
    a.SpecialSkill = c.skill;
    for (int i = 0; i < 4; ++i) {
      a.Specials[i] = c.specials[i];
    }
    p.Ability = &a;
    // The cast is needed because OR-ing the flag values yields an int while MFlags is 16 bits.
    p.Rec->MFlags =
        static_cast<uint16_t>((c.jumping ? mfAirborne : 0) | (c.dashing ? mfDashing : 0));
    p.Rec->DashSteps = c.steps;
    p.Rec->AirTime = c.airTime;
    p.Rec->RiseTime = 0;
    p.Pos->DX = c.moving ? 100 : 0;
    EXPECT_EQ(m.Ball().CheckSpecialTiming(p, c.jumping), c.expect);
  }
}

// Byte 2 holds 2 + 5 and yields special 5, with the attack and caption from ShotTable[5] and
// special and jump shot tallies. Without an aim the same jump shot flies as ordinary (Special -1,
// caption 255), clears possession and counts no shot.
TEST(BallMatch, SpecialWithoutATargetFliesAsAnOrdinaryShot) {
  for (bool target : {false, true}) {
    SCOPED_TRACE(target);
    BallMatch m;
    m.fx.StartMatch();
    m.fx.Scene.Options[0].ShotRule = 3;
    m.fx.Block->ShotTable[5].Attack = 30;
    m.fx.Block->ShotTable[5].Speed = 50;
    m.fx.Block->ShotTable[5].Sound = 40;
    TQXPlayer& p = m.fx.Player(0, 0);
    TQXCharAbility a = *p.Ability;
    a.Specials[2] = 2 + 5;
    p.Ability = &a;
    m.Ball().CatchBall(p, false, true);
    if (!target) {
      m.Rec().AimSide = -1;
      m.Rec().AimMember = -1;
    }
    p.Rec->MFlags = mfAirborne;
    m.Ball().LaunchShot(p, true);
    EXPECT_EQ(m.Rec().State, static_cast<uint8_t>(TQXBallState::kShot));
    EXPECT_EQ(m.Rec().JumpShot, 1);
    EXPECT_EQ(m.Rec().NoHitCountdown, 0);
    if (target) {
      EXPECT_EQ(m.Rec().Special, 5);
      EXPECT_EQ(m.Rec().Attack, 30);
      EXPECT_EQ(m.Rec().Caption[0], 5);
      EXPECT_EQ(m.Rec().Ordinary, 0);
      EXPECT_EQ(m.results[0].SpecialShots, 1);
      EXPECT_EQ(m.results[0].JumpShots, 1);
      EXPECT_EQ(m.results[1].OppShots, 1);
    } else {
      EXPECT_EQ(m.Rec().Special, -1);
      EXPECT_EQ(m.Rec().Caption[0], 255);
      EXPECT_EQ(m.Rec().Ordinary, 1);
      EXPECT_EQ(m.Rec().PossessionSide, -1);
      EXPECT_EQ(m.results[0].Shots, 0);
    }
  }
}

// Each aimed special is launched as a dash shot through byte 1, which holds 2 + s; byte 3 is
// cleared so only byte 1 carries a special. The resulting velocity is checked against that
// special's own course.
TEST(BallMatch, AimedSpecialsLeaveOnTheirOwnCourses) {
  for (int s : {10, 16, 17, 19}) {
    SCOPED_TRACE(s);
    BallMatch m;
    m.fx.StartMatch();
    m.fx.Scene.Options[0].ShotRule = 3;   // every dash shot is special
    m.fx.Scene.Options[0].ShotSpeed = 4;  // balls half again as fast
    TQXShotRec& rec = m.fx.Block->ShotTable[s];
    rec.Attack = 20;
    rec.Speed = 50;
    rec.Sound = 40;
    rec.Param[0] = 20;  // special 17: its gravity
    rec.Param[1] = 30;  // special 10: its climb in degrees
    TQXPlayer& p = m.fx.Player(0, 0);
    TQXCharAbility a = *p.Ability;
    a.Specials[1] = static_cast<uint8_t>(2 + s);
    a.Specials[3] = 0;
    p.Ability = &a;
    m.Ball().CatchBall(p, false, true);
    m.Rec().AimSide = 1;
    m.Rec().AimMember = 0;
    p.Rec->MFlags = mfDashing;
    p.Rec->DashSteps = 5;
    const int32_t thrower_y = p.Pos->Y;
    m.Ball().LaunchShot(p, false);
    ASSERT_EQ(m.Rec().Special, s);
    const TZahyou& b = *m.Ball().Pos;
    // The boomerang and the circling shot ignore the ball-speed option.
    const int32_t plain = ScaleShotSpeed(m.fx.Const, 50, 0);
    const int32_t fast = ScaleShotSpeed(m.fx.Const, 50, 50);
    // Speeds are measured as float lengths of the integer components. The lower bound of plain - 2
    // allows for each component having been truncated.
    const long double flat = std::hypot(static_cast<long double>(b.DX), b.DZ);
    const long double full = std::hypot(flat, static_cast<long double>(b.DY));
    switch (s) {
      case 10:  // climbs at its angle
        EXPECT_GT(b.DY, 0);
        EXPECT_LE(full, plain);
        EXPECT_GE(full, plain - 2);
        break;
      case 16:  // level, toward the far end line and the middle depth
        EXPECT_EQ(b.DY, 0);
        EXPECT_GT(b.DX, 0);
        EXPECT_LE(flat, plain);
        EXPECT_GE(flat, plain - 2);
        break;
      case 17:  // lobbed from above the head at the record's pass speed
        EXPECT_EQ(b.Y, thrower_y + 1600);
        EXPECT_GE(b.DY, 0);
        EXPECT_EQ(std::max(std::abs(b.DX), std::abs(b.DZ)), ScaleSpeed(m.fx.Const, 50));
        break;
      case 19:  // straight along x, level
        EXPECT_EQ(b.DX, fast);
        EXPECT_EQ(b.DY, 0);
        EXPECT_EQ(b.DZ, 0);
        break;
    }
    // Every special stores its launch velocity as the base velocity, whatever course it took.
    EXPECT_EQ(m.Rec().BaseDX, b.DX);
    EXPECT_EQ(m.Rec().BaseDY, b.DY);
    EXPECT_EQ(m.Rec().BaseDZ, b.DZ);
  }
}

// Even with the aimed opponent lifted to 20,000, standing and jump shots leave level or falling
// (DY <= 0) and toward the other half.
TEST(BallMatch, ShotsNeverClimbEvenAtAHigherTarget) {
  BallMatch m;
  m.fx.StartMatch();
  TQXPlayer& p = m.fx.Player(0, 0);
  m.Ball().CatchBall(p, false, true);
  // Guards the index used on the next line; with no aim, Player would get -1.
  ASSERT_GE(m.Rec().AimMember, 0);
  m.fx.Player(1, m.Rec().AimMember).Pos->Y = 20000;
  for (bool jump : {false, true}) {
    // The catch is repeated each pass because the previous LaunchShot released the ball. Aim is
    // then pinned to member 0, which is raised as well.
    m.Ball().CatchBall(p, false, true);
    m.Rec().AimSide = 1;
    m.Rec().AimMember = 0;
    m.fx.Player(1, 0).Pos->Y = 20000;
    m.Ball().LaunchShot(p, jump);
    EXPECT_LE(m.Ball().Pos->DY, 0) << jump;
    EXPECT_GT(m.Ball().Pos->DX, 0);  // toward the other half
  }
}

// With the aim point on the ball, the flight is one frame with no velocity. For 3,000 by 1,000, DZ
// = 153 x 1,000 / 3,000 = 51 and frames = Trunc(3,000 / 153) = 19. The last case checks the frame
// count stays at least one when the table speed is zero.
TEST(BallMatch, PassParametersNeverGiveLessThanOneFrame) {
  BallMatch m;
  m.fx.StartMatch();
  m.Ball().Pos->Y = 0;
  int32_t g = 0;
  TAimValues aim;
  aim.Route = 3;
  // aim point on the ball
  TPassFlight f = m.Ball().PassParams(aim, false, true, g);
  EXPECT_EQ(f.Frames, 1);
  EXPECT_EQ(f.DX, 0);
  EXPECT_EQ(f.DZ, 0);
  EXPECT_EQ(f.DY, 0);
  // 3,000 along x at ScaleSpeed(PASPD11 48) = 153 per frame, gravity UnscaleSpeed(40) = 12
  aim.X = 3000;
  aim.Z = 1000;
  f = m.Ball().PassParams(aim, false, true, g);
  EXPECT_EQ(g, 12);
  EXPECT_EQ(f.DX, 153);
  EXPECT_EQ(f.DZ, 51);
  EXPECT_EQ(f.Frames, 19);
  EXPECT_EQ(f.DY, 117);  // Trunc(3,000 / 153 x 12 / 2)
  // down to the floor from 1,600 up in the 19 frames
  m.Ball().Pos->Y = 1600;
  f = m.Ball().PassParams(aim, false, false, g);
  EXPECT_EQ(f.DY, 29);  // Trunc(19 x 12 / 2 - 1,600 / 19)
  // a zero speed in the tables still gives a flight
  m.fx.Const.QXPASS.PASPD11 = 0;
  f = m.Ball().PassParams(aim, false, true, g);
  EXPECT_GE(f.Frames, 1);
}

// After LaunchPass the record must show route 3, a countdown of at least one frame, spin step 10,
// the THROUGHTIME pass-through countdown and a prediction made. The receiver's catch then counts
// one pass.
TEST(BallMatch, PassToATeamMateFliesAndIsCounted) {
  BallMatch m;
  m.fx.StartMatch();
  TQXPlayer& p = m.fx.Player(0, 0);
  m.Ball().CatchBall(p, false, true);
  m.Rec().ReceiverSide = 0;
  m.Rec().ReceiverMember = 1;
  m.Ball().LaunchPass(p, false);
  EXPECT_EQ(m.Rec().State, static_cast<uint8_t>(TQXBallState::kPass));
  EXPECT_EQ(m.Rec().PassRoute, 3);
  EXPECT_GE(m.Rec().PassCountdown, 1);
  EXPECT_EQ(m.Rec().SpinStep, 10);
  EXPECT_EQ(m.Rec().NoHitCountdown, m.fx.Const.QXPASS.THROUGHTIME);
  EXPECT_EQ(m.Rec().PredictionMade, 1);
  // the receiver catches it: one pass for the side
  m.Ball().CatchBall(m.fx.Player(0, 1), true, true);
  EXPECT_EQ(m.Rec().PassCount, 1);
  EXPECT_EQ(m.Rec().HolderMember, 1);
}

// Route comes from who passes to whom: infield to infield 3, between side outfielders 1, infield
// to the back outfielder 2, side outfielder to infield 0. A jump pass needs a jumping passer, a
// grounded receiver and a release height above PACANOJPY. The release at 1,600 is 16 pixels, which
// clears 10 but not 20.
TEST(BallMatch, PassRouteJumpAndGravityByWhoPassesToWhom) {
  struct PassCase {
    const char* name;
    int from, to;
    bool jumping;
    bool receiverAirborne;
    int32_t noJumpBelow;  // PACANOJPY, pixels
    int route;
    bool jumpPass;
  };
  const PassCase cases[] = {
      // infield to infield is always a parabola to the receiver's height, never a jump pass
      {"infield to infield", 0, 1, true, false, 10, 3, false},
      {"side outfielders, jump pass", 4, 5, true, false, 10, 1, true},
      {"side outfielders, released too low", 4, 5, true, false, 20, 1, false},
      {"side outfielders, receiver in the air", 4, 5, true, true, 10, 1, false},
      {"side outfielders, standing pass", 4, 5, false, false, 10, 1, false},
      {"infield to the back outfielder", 0, 6, false, false, 10, 2, false},
      {"side outfielder to infield", 4, 0, false, false, 10, 0, false},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    BallMatch m;
    m.fx.StartMatch();
    TConstPASS& k = m.fx.Const.QXPASS;
    k.PACANOJPY = c.noJumpBelow;
    // Distinct gravities tell the standing keys from the jump keys.
    k.PAGRV23 = 40;
    k.JPAGRV23 = 60;
    TQXPlayer& p = m.fx.Player(0, c.from);
    m.Ball().CatchBall(p, false, true);
    TQXPlayer& r = m.fx.Player(0, c.to);
    // Both players stand on the floor so the release height is exactly 1,600 above it.
    r.Pos->Y = 0;
    r.Rec->MFlags = c.receiverAirborne ? mfAirborne : 0;
    p.Pos->Y = 0;
    m.Rec().ReceiverSide = 0;
    m.Rec().ReceiverMember = c.to;
    m.Ball().LaunchPass(p, c.jumping);
    EXPECT_EQ(m.Rec().State, static_cast<uint8_t>(TQXBallState::kPass));
    EXPECT_EQ(m.Rec().PassRoute, c.route);
    EXPECT_EQ(m.Rec().JumpPass, c.jumpPass ? 1 : 0);
    EXPECT_EQ(m.Ball().Pos->Y, 1600);  // released above the passer's head
    EXPECT_GE(m.Rec().PassCountdown, 1);
    if (c.route == 1) {
      // the jump keys whenever the call's jump flag survives the parabola rule
      EXPECT_EQ(m.Rec().PassGravity, UnscaleSpeed(m.fx.Const, c.jumping ? k.JPAGRV23 : k.PAGRV23));
    }
  }
}

// One facing case: who turns, whether it is the human's controlled player, the pad keys, the
// stored pad codes, and the expected eight-way code and facings.
struct FaceCase {
  const char* name;
  int side, member;
  bool controlled;  // a human's controlled player reads the pad, others their stored codes
  TKeyWord keys;
  uint8_t padX, padZ;  // stored codes
  int dir8;
  uint8_t facingX, facingZ;
};

TEST(BallMatch, FacingByPadAndTheOutfieldersOwnDirections) {
  const FaceCase cases[] = {
      {"infielder, stored right-far", 0, 1, false, 0, 2, 2, 1, 1, 2},
      {"infielder, stored left-near", 0, 1, false, 0, 0, 0, 5, 0, 0},
      {"controlled, pad left and up", 0, 0, true, kKeyLeft | kKeyUp, 2, 1, 7, 0, 2},
      {"controlled, pad right", 0, 0, true, kKeyRight, 0, 1, 2, 1, 1},
      {"far outfielder looks left", 0, 4, false, 0, 0, 1, 5, 0, 0},
      {"near outfielder looks right", 0, 5, false, 0, 2, 1, 1, 1, 2},
      // the back outfielder turns only in depth; side outfielders only along x
      {"back outfielder, far", 0, 6, false, 0, 0, 2, 7, 0, 2},
      {"back outfielder, side 1 far", 1, 6, false, 0, 2, 2, 1, 1, 2},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    BallMatch m;
    m.fx.StartMatch();
    TQXPlayer& p = m.fx.Player(c.side, c.member);
    // For an uncontrolled case the team controls member 3 or 2 (3 - (member & 1)), which never
    // equals the tested member.
    m.fx.Team(c.side).Rec().Controlled = c.controlled ? c.member : 3 - (c.member & 1);
    (c.side == 0 ? m.fx.Pad0 : m.fx.Pad1).HandIn(c.keys);
    p.Rec->PadX = c.padX;
    p.Rec->PadZ = c.padZ;
    p.Rec->Action = 0;
    m.Ball().FaceByPad(p, true, false);
    EXPECT_EQ(p.Rec->Dir8, c.dir8);
    EXPECT_EQ(p.Pos->FacingX, c.facingX);
    EXPECT_EQ(p.Pos->FacingZ, c.facingZ);
  }
}

// One match is reused, so each case sets Dir8 first. Flags that say nothing about a member's
// turning axis leave its code as it was, as the far outfielder and the flagless infielder show.
TEST(BallMatch, EightWayDirectionFromFacingFlags) {
  struct DirCase {
    const char* name;
    int side, member;
    bool x0, x1, z0, z2;
    int32_t before, after;
  };
  const DirCase cases[] = {
      {"infielder right and far", 0, 0, false, true, false, true, -1, 1},
      {"infielder left and near", 0, 1, true, false, true, false, -1, 5},
      {"infielder far keeps its side", 0, 2, false, false, false, true, 6, 7},
      {"infielder without flags keeps its code", 0, 3, false, false, false, false, 3, 3},
      {"far outfielder looks left", 0, 4, true, false, false, false, -1, 5},
      {"far outfielder ignores depth", 1, 4, false, false, true, false, 4, 4},
      {"near outfielder looks right", 0, 5, false, true, false, false, -1, 1},
      {"back outfielder side 0, far", 0, 6, true, false, false, true, -1, 7},
      {"back outfielder side 0, near", 0, 6, false, false, true, false, -1, 5},
      {"back outfielder side 0, across", 0, 6, false, false, false, false, 7, 6},
      {"back outfielder side 1, near", 1, 6, false, true, true, false, -1, 3},
      {"back outfielder side 1, across", 1, 6, false, false, false, false, 3, 2},
  };
  BallMatch m;
  m.fx.StartMatch();
  for (const DirCase& c : cases) {
    SCOPED_TRACE(c.name);
    TQXPlayer& p = m.fx.Player(c.side, c.member);
    p.Rec->Dir8 = c.before;
    m.Ball().SetDir8(p, c.x0, c.x1, c.z0, c.z2);
    EXPECT_EQ(p.Rec->Dir8, c.after);
  }

  // From facing-x alone the back outfielder keeps its depth-turned code, while
  // an infielder drops its depth part.
  TQXPlayer& back = m.fx.Player(0, 6);
  back.Pos->FacingX = fxRight;
  back.Rec->Dir8 = 7;
  m.Ball().SetDir8FromFacingX(back);
  EXPECT_EQ(back.Rec->Dir8, 7);
  TQXPlayer& in = m.fx.Player(0, 0);
  in.Pos->FacingX = fxRight;
  in.Rec->Dir8 = 3;
  m.Ball().SetDir8FromFacingX(in);
  EXPECT_EQ(in.Rec->Dir8, 2);
}

// Saves after 5 frames of a jump shot, runs 60 more and records the state. It then restores, which
// must report frame 5, and reruns the same 60 frames, which must end in the same bytes.
TEST(BallMatch, SnapshotInFlightRestoresTheSameContinuation) {
  BallMatch m;
  m.fx.StartMatch();
  TQXPlayer& p = m.fx.Player(0, 0);
  m.Ball().CatchBall(p, false, true);
  m.Ball().LaunchShot(p, true);
  for (int f = 0; f < 5; ++f) {
    m.fx.Step();
  }
  m.fx.Block->SnapshotSave(true, 5);
  for (int f = 0; f < 60; ++f) {
    m.fx.Step();
  }
  const std::vector<uint8_t> straight = m.fx.StateBytes();
  int32_t frame = 0;
  ASSERT_TRUE(m.fx.Block->SnapshotRestore(true, frame).ok());
  EXPECT_EQ(frame, 5);
  for (int f = 0; f < 60; ++f) {
    m.fx.Step();
  }
  EXPECT_EQ(straight, m.fx.StateBytes());
}

// A catcher turns toward where the ball came from: along x always, along z only when the ball
// came more along z than along x; a ball from the diagonal leaves the depth facing across.
TEST(BallMatch, ACatcherTurnsTowardWhereTheBallCameFrom) {
  struct TCase {
    const char* Name;
    int32_t DX, DZ;  // the ball's last step, 1/100 pixel
    uint8_t FacingX, FacingZ;
  };
  const TCase cases[] = {
      {"from the right, flat", -300, 100, fxRight, fzAcross},
      {"from the left, flat", 300, -100, fxLeft, fzAcross},
      {"from the far side, steep", 100, -300, fxLeft, fzFar},
      {"from the near side, steep", -100, 300, fxRight, fzNear},
      {"on the diagonal from the far right", -200, -200, fxRight, fzAcross},
      {"on the diagonal from the near left", 200, 200, fxLeft, fzAcross},
  };
  for (const TCase& c : cases) {
    BallMatch m;
    m.fx.StartMatch();
    TQXPlayer& p = m.fx.Player(0, 1);
    m.Ball().Pos->DX = c.DX;
    m.Ball().Pos->DZ = c.DZ;
    // Names the two CatchBall flags: turn toward the ball, and catch quietly.
    constexpr bool kFace = true;
    constexpr bool kQuiet = true;
    m.Ball().CatchBall(p, kFace, kQuiet);
    // The case name goes into each failure message instead of a SCOPED_TRACE.
    EXPECT_EQ(p.Pos->FacingX, c.FacingX) << c.Name;
    EXPECT_EQ(p.Pos->FacingZ, c.FacingZ) << c.Name;
  }
}

}  // namespace
}  // namespace qx
