/*
 * Builds a match entirely in memory. Three fill functions write rosters, a rank table and motions
 * in place of data files. TMatchFixture wires constants, scene settings, pads and silent sound
 * into an environment, then builds the table block, the match objects and the runner over it.
 * Tests call StartMatch once, then Step once per frame, and can compare StateBytes between runs.
 */
#include "match/support/match_fixture.h"

#include <cstring>

#include "data/random.h"
#include "match/support/resting_ball.h"

namespace qx::test {

void FillRosters(TAllObTx& block) {
  for (int t = 0; t < kRosterTeams; ++t) {
    for (int m = 0; m < kRosterMembers; ++m) {
      TQXCharRec& c = block.CharTable[t][m];
      // Zeroing first leaves every field not set below at 0; for t 1, m 2 this gives face 9, life
      // 22, shot power 10 and ratings 5 to 9.
      std::memset(&c, 0, sizeof(c));
      c.Name[0] = static_cast<uint8_t>(1 + m);
      c.Face = static_cast<uint8_t>(t * 7 + m);
      c.ColourRow1 = static_cast<uint8_t>(m);
      c.ColourRow2 = static_cast<uint8_t>(m + 1);
      c.ColourRow3 = static_cast<uint8_t>(m + 2);
      TQXCharAbility& a = block.AbilityTable[t][m];
      std::memset(&a, 0, sizeof(a));
      a.Life = static_cast<uint8_t>(20 + m);
      a.ShotPower = static_cast<uint8_t>(8 + m);
      a.SpecialSkill = 5;
      for (int i = 0; i < 5; ++i) {
        a.Ratings[i] = static_cast<uint8_t>((m * 2 + i + t) % 16);
      }
      a.Levels[0] = static_cast<uint8_t>(m % 7);
      a.Levels[1] = static_cast<uint8_t>((m + t) % 7);
      a.Flags = static_cast<uint8_t>(m == 2 ? kAbilityRevives : (m == 3 ? kAbilityLightJump : 0));
      // The first 15 ability bytes are mirrored into the character record, so a record written to
      // a roster carries them too.
      std::memcpy(c.AbilityBytes, &a, 15);
    }
  }
  block.LoadedCount = kRosterCount;
}

void FillRankTable(TAllObTx& block) {
  for (int r = 0; r < kRankRows; ++r) {
    int32_t* col = block.RankTable[r].Col;
    for (int c = 0; c < kRankTableColumns; ++c) {
      // Every column starts at 4 or more, so none is zero (row 0, column 8 gives 4 + 0 + 1 = 5);
      // the named columns below overwrite this base.
      col[c] = 4 + r + (c % 7);
    }
    col[kRankDashSpeed] = 120 + r * 10;
    col[kRankDashDiagonalX] = 100 + r * 10;
    col[kRankDashDiagonalZ] = 40 + r * 5;
    col[kRankDashAccelStep] = 2;
    col[kRankDashAccelMost] = 20;
    col[kRankWalkX] = 60 + r * 5;
    col[kRankWalkZ] = 40 + r * 5;
    col[kRankWalkDiagonalX] = 45;
    col[kRankWalkDiagonalZ] = 30;
    col[kRankDashJumpX] = 300;
    col[kRankJumpDiagonalX] = 150;
    col[kRankJumpDiagonalZ] = 100;
    col[kRankJumpX] = 200;
    col[kRankJumpZ] = 150;
    col[kRankLandingPause] = 6;
    col[kRankDashJumpLandingSlide] = 300;
    col[kRankFriction] = 3;
    // The catch group, windows and waits: 20 and up from its first column.
    const TRankGroupSpan catching = kRankGroupSpans[RankGroupOf(kRankCatchWindowSpecial)];
    for (int i = 0; i < catching.Count; ++i) {
      // Written after the base, so the catch group's columns read 20, 21 and on, whatever the base
      // gave them.
      col[catching.First + i] = 20 + i;
    }
    col[kRankGetUpTime] = 30;
    col[kRankIdleBeforeLook] = 200;
  }
}

namespace {

void SetFrame(TGrpData& grp, int motion, int frame, uint8_t duration, uint8_t loop, uint8_t count,
              uint8_t last, uint8_t event) {
  TQXMotionFrame& f = grp.Frame(motion, frame);
  // Every frame draws the cell numbered like its motion and has the same 16 by 24 hurt box
  // starting at x -8.
  f.CellIndex = static_cast<uint16_t>(motion);
  f.Duration = duration;
  f.LoopCode = loop;
  f.Count = count;
  f.LastFrame = last;
  f.EventFrame = event;
  f.HurtX = -8;
  f.HurtY = 0;
  f.HurtW = 16;
  f.HurtH = 24;
}

}  // namespace

void FillMotionTable(TGrpData& grp) {
  std::memset(&grp.Motion, 0, sizeof(grp.Motion));
  for (int m = 0; m < 53; ++m) {
    for (int f = 0; f < 8; ++f) {
      // This base gives six-step frames, each marked as last. The later loops overwrite only the
      // motions and frames they name, so motion 1 keeps the looping setting on frames 2 to 7 while
      // frames 0 and 1 take the walk values.
      SetFrame(grp, m, f, 6, 0, 0, 1, 0);
    }
  }
  // Looping motions: every start frame holds for ever.
  for (const int m : {0, 1, 10, 23, 31, 32, 33, 38, 39}) {
    for (int f = 0; f < 8; ++f) {
      SetFrame(grp, m, f, 8, 3, 0, 0, 0);
    }
  }
  // Walk and dash: a two-frame endless loop; the dash counts a step on its second frame.
  for (const int m : {1, 2}) {
    SetFrame(grp, m, 0, 4, 1, 0, 0, 0);
    SetFrame(grp, m, 1, 4, 2, 0, 0, m == 2 ? 1 : 0);
  }
  // Take-off: three-frame crouches from each facing start, then the jump.
  for (int f = 0; f < 8; ++f) {
    // f % 2 sets the last-frame mark on the odd frames only.
    SetFrame(grp, 3, f, 3, 0, 0, f % 2, 0);
  }
  // Catch windows open at the first frame and time out.
  for (const int m : {20, 21}) {
    for (int f = 0; f < 8; ++f) {
      SetFrame(grp, m, f, 60, 0, 0, 1, 1);
    }
  }
  // Throws release at their first frame.
  for (const int m : {12, 13, 14, 15, 16, 17, 18, 24, 25, 26}) {
    for (int f = 0; f < 8; ++f) {
      SetFrame(grp, m, f, 8, 0, 0, 1, 1);
    }
  }
  for (auto& c : grp.Cells) {
    c.HandX = 20;
    c.HandY = 12;
  }
}

std::unique_ptr<TBallObj> MakeRestingBall(TAllObTx& block, TMatchEnv& env) {
  return std::make_unique<TRestingBall>(block, env);
}

TMatchFixture::TMatchFixture(uint8_t control, const TAllObj::TBallFactory& make_ball)
    : Const(DefaultConstBlock()), Pad0(Input, 0, false), Pad1(Input, 1, false) {
  Env.Const = &Const;
  Env.GrpData = &Grp;
  Env.SceneData = &Scene;
  Env.Pads = {&Pad0, &Pad1};
  Env.Sound = &Sound;
  TQXSceneSettings& s = Scene.Settings;
  s.Mode = mmOneToOne;
  s.Control = control;
  s.Team[0] = 0;
  s.Team[1] = 1;
  s.Formation[0] = 0;
  s.Formation[1] = 1;
  for (int side = 0; side < 2; ++side) {
    for (int m = 0; m < 7; ++m) {
      s.SlotOfMember[side][m] = m;
      s.MemberOfSlot[side][m] = m;
    }
  }
  // Env is filled before the block, objects and runner are built, and they are built in this order
  // because each one is built over the ones before it.
  Block = std::make_unique<TAllObTx>(Env);
  Block->WriteDumps = false;  // no diagnostic files beside the test program
  FillRosters(*Block);
  FillRankTable(*Block);
  FillMotionTable(Grp);
  Objs = std::make_unique<TAllObj>(*Block, Env, make_ball);
  Run = std::make_unique<TMatchRun>(*Block, *Objs, Env);
}

void TMatchFixture::StartMatch() {
  // A fixed seed makes every started match draw the same numbers, so runs can be repeated.
  RandSeed = 12345;
  Objs->InitMatch();
  // Set after InitMatch, so play is the phase whatever the init left.
  Block->BallRec.Phase = mpPlay;
}

void TMatchFixture::Step(TKeyWord side0, TKeyWord side1) {
  // Keys go in before the step so the objects read this frame's input.
  Pad0.HandIn(side0);
  Pad1.HandIn(side1);
  Run->StepObjects(Hooks);
}

std::vector<uint8_t> TMatchFixture::StateBytes() const {
  std::vector<uint8_t> out;
  auto put = [&out](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  // The raw bytes, padding included, go out in a fixed order, so two results can be compared byte
  // for byte.
  put(&RandSeed, sizeof(RandSeed));
  put(&Scene.Settings, sizeof(Scene.Settings));
  put(Block->PlayerRecs, sizeof(Block->PlayerRecs));
  put(&Block->BallRec, sizeof(Block->BallRec));
  put(Block->ObjRecs, sizeof(Block->ObjRecs));
  put(Block->Positions.data(), sizeof(TZahyou) * Block->Positions.size());
  put(Block->TeamRecs, sizeof(Block->TeamRecs));
  return out;
}

}  // namespace qx::test
