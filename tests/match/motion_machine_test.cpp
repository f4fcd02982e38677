#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/glb_record.h"
#include "match/support/match_fixture.h"

namespace qx::test {
namespace {

// Counts the effects the match plays.
class TCountingSound final : public TSilentSound {
 public:
  void PlaySE(int32_t n, int32_t, int32_t, int32_t, int32_t) override { played.push_back(n); }
  std::vector<int32_t> played;
};

struct TFrameSpec {
  uint8_t Duration;
  uint8_t Loop;
  uint8_t Count;
  uint8_t Last;
  uint8_t Sound;
  uint8_t SoundOnLoop;
};

struct TMotionCase {
  const char* Name;
  std::vector<TFrameSpec> Frames;  // the frames of the motion of type 10 (animation 28)
  int Steps;
  int32_t WantFrame;  // frame after the steps (when the motion is still running)
  uint8_t WantMType;  // 10 while running, 0 once ended
  int32_t WantMotionTime;
  size_t WantSounds;  // effects played, counting the start of the motion
};

class MotionMachine : public ::testing::TestWithParam<TMotionCase> {};

TEST_P(MotionMachine, StepsHandMadeMotion) {
  const TMotionCase& c = GetParam();
  TMatchFixture fx;
  TCountingSound sound;
  fx.Env.Sound = &sound;
  fx.StartMatch();
  std::memset(&fx.Grp.Motion.Motions[28], 0, sizeof(TQXMotionRec));
  for (size_t f = 0; f < c.Frames.size(); ++f) {
    TQXMotionFrame& fr = fx.Grp.Frame(28, static_cast<uint32_t>(f));
    fr.Duration = c.Frames[f].Duration;
    fr.LoopCode = c.Frames[f].Loop;
    fr.Count = c.Frames[f].Count;
    fr.LastFrame = c.Frames[f].Last;
    fr.Sound = c.Frames[f].Sound;
    fr.SoundOnLoop = c.Frames[f].SoundOnLoop;
  }
  TQXPlayer& p = fx.Player(0, 0);
  p.SetMType(mtType10, true);
  for (int i = 0; i < c.Steps; ++i) {
    p.StepMotion();
  }
  EXPECT_EQ(p.Rec->MType, c.WantMType);
  if (c.WantMType == mtType10) {
    EXPECT_EQ(p.Rec->Frame, c.WantFrame);
    EXPECT_EQ(p.Rec->MotionTime, c.WantMotionTime);
  }
  EXPECT_EQ(sound.played.size(), c.WantSounds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MotionMachine,
    ::testing::Values(
        // Loop start with count 0: loops for ever, each loop end restarting the motion time.
        TMotionCase{"EndlessLoop", {{2, 1, 0, 0, 0, 0}, {2, 2, 0, 0, 0, 0}}, 9, 0, mtType10, 1, 0},
        // Loop start with count 2: twice through the loop, then on to the last frame.
        TMotionCase{"CountedLoopThenEnd",
                    {{1, 1, 2, 0, 0, 0}, {1, 2, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0}},
                    4,
                    2,
                    mtType10,
                    4,
                    0},
        TMotionCase{"CountedLoopEnds",
                    {{1, 1, 2, 0, 0, 0}, {1, 2, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0}},
                    5,
                    0,
                    mtStand,
                    0,
                    0},
        // A hold with count 0 stays on its frame.
        TMotionCase{
            "EndlessHold", {{1, 3, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0}}, 50, 0, mtType10, 50, 0},
        // A hold of three ends on the third expiry.
        TMotionCase{"CountedHold", {{1, 3, 3, 0, 0, 0}, {5, 0, 0, 1, 0, 0}}, 3, 1, mtType10, 3, 0},
        // The last frame ends the motion when its time is up.
        TMotionCase{"LastFrame", {{2, 0, 0, 0, 0, 0}, {2, 0, 0, 1, 0, 0}}, 4, 0, mtStand, 0, 0},
        // A motion whose frames never say last ends after its eighth frame.
        TMotionCase{"NoEndMarkStopsAtFrameSeven", {{1, 0, 0, 0, 0, 0}}, 7, 7, mtType10, 7, 0},
        TMotionCase{"NoEndMarkEnds", {{1, 0, 0, 0, 0, 0}}, 8, 0, mtStand, 0, 0},
        // A frame's sound plays when the frame starts, and again on a loop only when asked.
        TMotionCase{"SoundOnLoop", {{1, 1, 0, 0, 5, 1}, {1, 2, 0, 0, 0, 0}}, 4, 0, mtType10, 0, 3},
        TMotionCase{
            "NoSoundOnLoop", {{1, 1, 0, 0, 5, 0}, {1, 2, 0, 0, 0, 0}}, 4, 0, mtType10, 0, 1},
        // Sounds 0 and 1 play nothing.
        TMotionCase{
            "SoundOneIsSilent", {{1, 1, 0, 0, 1, 1}, {1, 2, 0, 0, 0, 0}}, 4, 0, mtType10, 0, 0}),
    [](const ::testing::TestParamInfo<TMotionCase>& info) { return std::string(info.param.Name); });

TEST(MotionMachineEvents, DashCountsStepsAtItsEventFrameAndCatchOpensItsWindow) {
  TMatchFixture fx;
  fx.StartMatch();
  TQXPlayer& p = fx.Player(0, 1);
  p.SetMType(mtDash, true);
  // The dash loops frames 0 and 1 of 4 frames each; frame 1 carries the event.
  for (int i = 0; i < 16; ++i) {
    p.StepMotion();
  }
  EXPECT_EQ(p.Rec->DashSteps, 2);

  TQXPlayer& q = fx.Player(0, 4);  // outfielders take no dash steps
  q.SetMType(mtDash, true);
  for (int i = 0; i < 16; ++i) {
    q.StepMotion();
  }
  EXPECT_EQ(q.Rec->DashSteps, 0);

  p.SetMType(mtCatch, false);
  EXPECT_EQ(p.Rec->CatchTime, 0);
}

TEST(MotionMachineTypes, RequestsAndTheirGuards) {
  TMatchFixture fx;
  fx.StartMatch();
  TQXPlayer& p = fx.Player(1, 2);
  // After Init the motion flags stay clear until the first change of motion.
  EXPECT_EQ(p.Rec->MType, mtStand);
  EXPECT_EQ(+p.Rec->MFlags, 0);
  EXPECT_EQ(p.Rec->CatchTime, -1);

  p.SetMType(mtWalk, false);
  EXPECT_EQ(+p.Rec->MFlags, 0x00C0);
  for (int i = 0; i < 5; ++i) {
    p.StepMotion();
  }
  // The same type again without force keeps the counters; with force the motion restarts.
  p.SetMType(mtWalk, false);
  EXPECT_EQ(p.Rec->MotionTime, 5);
  p.SetMType(mtWalk, true);
  EXPECT_EQ(p.Rec->MotionTime, 0);

  // An unknown type changes nothing, counters included, and says so.
  for (int i = 0; i < 3; ++i) {
    p.StepMotion();
  }
  p.Rec->WaitTime = 9;
  TGlobalVEK glb{TGlobalVEK::NoFile{}};
  fx.Env.Glb = &glb;
  p.SetMType(45, true);
  EXPECT_EQ(p.Rec->MType, mtWalk);
  EXPECT_EQ(p.Rec->MotionTime, 3);
  EXPECT_EQ(p.Rec->WaitTime, 9);
  EXPECT_EQ(fx.Env.ErrorText, "予期せぬtMtype(SetMType)");
  EXPECT_EQ(glb.ErrText(), "予期せぬtMtype(SetMType)");
  fx.Env.Glb = nullptr;

  // The awaiting walk keeps the walk's counters but starts its own animation at frame 0.
  p.SetMType(mtWalk, true);
  for (int i = 0; i < 5; ++i) {
    p.StepMotion();
  }
  ASSERT_EQ(p.Rec->Frame, 1);
  p.SetMType(mtWalkAwait, false);
  EXPECT_EQ(p.Rec->MType, mtWalk);
  EXPECT_EQ(p.Rec->Anim, 38);
  EXPECT_EQ(p.Rec->Frame, 0);
  EXPECT_EQ(p.Rec->MotionTime, 5);

  // Requests stored as other types.
  p.SetMType(mtDashAwait, true);
  EXPECT_EQ(p.Rec->MType, mtDash);
  EXPECT_EQ(p.Rec->Anim, 39);
  EXPECT_EQ(+p.Rec->MFlags, 0x1042);

  // Airborne swap: a stand while airborne is the jump, a shot is the jump shot.
  p.Rec->MFlags = mfAirborne | mfDashing;
  p.SetMType(mtShot, true);
  EXPECT_EQ(p.Rec->MType, mtJumpShot);
  EXPECT_EQ(+p.Rec->MFlags, mfAirborne | mfDashing | mfAction);
  EXPECT_EQ(p.Rec->JumpedFromAction, 1);

  // Out poses lock; a side that already has its result gets up instead of going out.
  TQXPlayer& q = fx.Player(1, 3);
  fx.Team(1).Rec().Result = 2;
  q.SetMType(mtOut, false);
  EXPECT_EQ(q.Rec->MType, mtGetUp);
  EXPECT_EQ(q.Rec->Out, 0);
  fx.Team(1).Rec().Result = 0;
  q.SetMType(mtOut, false);
  EXPECT_EQ(q.Rec->MType, mtOut);
  EXPECT_EQ(q.Rec->Out, 1);
  q.SetMType(mtStand, false);
  EXPECT_EQ(q.Rec->MType, mtOut);
  EXPECT_EQ(fx.Block->ObjRecs[0].State, 1);
  EXPECT_EQ(fx.Block->ObjRecs[0].Side, 1);
  EXPECT_EQ(fx.Block->ObjRecs[0].Member, 3);
}

TEST(MotionMachineCatch, HolderHasAQuarterWindow) {
  for (const bool holds : {false, true}) {
    TMatchFixture fx;
    fx.StartMatch();
    TQXPlayer& p = fx.Player(0, 0);
    TQXBallRec& b = fx.Block->BallRec;
    b.State = static_cast<uint8_t>(TQXBallState::kHeld);
    b.HolderSide = holds ? 0 : 1;
    b.HolderMember = 0;
    p.SetMType(mtCatch, true);
    const int32_t len = p.Rank(kRankCatchWindowPass);  // a held ball, normal difficulty
    int steps = 0;
    while (p.Rec->MType == mtCatch && steps < 200) {
      p.StepMotion();
      ++steps;
    }
    EXPECT_EQ(steps, (holds ? len / 4 : len) + 1) << "holds " << holds;
  }
}

TEST(MotionMachineRevive, OutPlayerComesBackAtTheFarthestSpot) {
  TMatchFixture fx;
  fx.StartMatch();
  TQXPlayer& p = fx.Player(0, 2);  // member 2's character may revive
  ASSERT_GT(p.Rec->Revives, 0);
  const int32_t revives = p.Rec->Revives;
  p.SetMType(mtOut, false);
  TZahyou& ball = fx.Block->PosAt(kBallPosIndex);
  ball.X = 1000;
  ball.Z = 10000;
  for (int i = 0; i < fx.Const.QXDBG.KESOTIME; ++i) {
    p.StepMotion();
  }
  EXPECT_EQ(p.Rec->Out, 0);
  EXPECT_EQ(p.Rec->Revives, revives - 1);
  EXPECT_EQ(p.Pos->X, 25600);
  EXPECT_EQ(p.Pos->Z, 0);

  TQXPlayer& q = fx.Player(0, 0);  // no revives: leaves the match after 330 frames
  q.SetMType(mtOut, false);
  for (int i = 0; i < 330; ++i) {
    q.StepMotion();
  }
  EXPECT_EQ(q.Active, 0);
}

TEST(PlayerGeometry, OwnSideXAndHurtBoxMirror) {
  TMatchFixture fx;
  fx.StartMatch();
  // Side 1 infielders measure from the right end, its outfielders from the left.
  EXPECT_EQ(fx.Player(1, 0).Pos->X, 51200 - 12000);
  EXPECT_EQ(fx.Player(1, 0).GetSideX(), 12000);
  EXPECT_EQ(fx.Player(1, 4).Pos->X, 51200 - 30000);
  EXPECT_EQ(fx.Player(1, 4).GetSideX(), 51200 - 30000);
  EXPECT_EQ(fx.Player(0, 4).GetSideX(), 51200 - 30000);

  TQXPlayer& p = fx.Player(0, 0);
  p.UpdateHitBox();
  EXPECT_EQ(p.Rec->HurtRect[0], 120 - 8);
  EXPECT_EQ(p.Rec->HurtRect[2], 120 + 8);
  TQXPlayer& q = fx.Player(1, 0);
  q.UpdateHitBox();
  EXPECT_EQ(q.Rec->HurtRect[2], 392 + 8);
  EXPECT_EQ(q.Rec->HurtRect[0], 392 - 8);

  // A frame without a hurt box takes the default box and keeps it.
  TQXMotionFrame& f = fx.Grp.Frame(p.Rec->Anim, p.Rec->Frame);
  f.HurtW = 0;
  p.UpdateHitBox();
  EXPECT_EQ(f.HurtW, fx.Const.QXDAM.DEFKURAIW);
  EXPECT_EQ(p.Rec->HurtRect[3] - p.Rec->HurtRect[1], fx.Const.QXDAM.DEFKURAIH);
}

}  // namespace
}  // namespace qx::test
