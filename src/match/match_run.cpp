/*
 * Runs one match through its phases and keeps all phase state in the ball record of the shared
 * block, so restoring a snapshot restores the phase machine too. Enter resets the camera, the
 * objects, the teams and the clock, and leaves the match in the start phase. Step is then called
 * once per frame. It runs the handler of the phase read at the start of the step, moves all match
 * objects in a fixed order through StepObjects, and then runs the play or result handler for that
 * same phase. Effects outside the simulation go through TMatchRunHooks, and Step returns true once
 * the match is over.
 */
#include "match/match_run.h"

#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/match_env.h"

namespace qx {

// Any index below zero, or at or past the size of kGameTimeMinutes, becomes 10. For example, -1
// gives 10 and an index inside the table is returned as it is.
int32_t SafeGameTime(int32_t game_time) {
  return (game_time >= 0 && game_time < static_cast<int32_t>(kGameTimeMinutes.size())) ? game_time
                                                                                       : 10;
}

TMatchRun::TMatchRun(TAllObTx& block, TAllObj& objs, TMatchEnv& env)
    : block_(block), objs_(objs), env_(env) {}

int32_t TMatchRun::Winner() const {
  return block_.BallRec.Winner;
}

uint8_t TMatchRun::Phase() const {
  return block_.BallRec.Phase;
}

void TMatchRun::Enter() {
  block_.Camera.Setup(432, 0, 0, 1, 1, 2);
  objs_.Ball().Init();
  for (int i = 0; i < kEffectCount; ++i) {
    objs_.Effect(i).Init();
  }
  for (int side = 0; side < 2; ++side) {
    for (int m = 0; m < kSideMembers; ++m) {
      objs_.Player(side, m).Init();
    }
    objs_.Team(side).Init();
  }
  // Outside the demo, side 0 member 0 starts the match holding the ball.
  if (!env_.DemoMode) {
    objs_.Player(0, 0).CatchBall(false, false);
  }
  objs_.Team(0).Rec().RebuildReq = 1;
  objs_.Team(1).Rec().RebuildReq = 1;
  block_.Camera.Reset();
  TQXBallRec& b = block_.BallRec;
  // This value holds only during the start phase: StepStartSync overwrites it when the countdown
  // begins.
  b.StartCountdown = kStartSignalFrames;
  b.Winner = kWinnerNone;
  b.SinceWhistle = 0;
  b.TimeLeft = GameTimeFrames(SafeGameTime(env_.SceneData->Opt().GameTime));
  b.Phase = mpStartSync;
}

// Returns false and leaves the phase at mpStartSync while the hook reports members missing; Step
// then returns before any object moves.
bool TMatchRun::StepStartSync(TMatchRunHooks& hooks) {
  if (!hooks.MembersReady()) {
    return false;
  }
  TQXBallRec& b = block_.BallRec;
  b.Phase = mpCountdown;
  b.StartCountdown = env_.DemoMode ? kDemoCountdownFrames : kCountdownFrames;
  return true;
}

// In a normal match the first call sees 220, logs and steps to 219 without a whistle. Each later
// call triggers StartWhistle and steps down until 0, which starts the music and play, so
// StartWhistle fires 219 times. In the demo the count starts at 1, so one call reaches play with
// no whistle or music.
void TMatchRun::StepCountdown(TMatchRunHooks& hooks) {
  hooks.BeforeCountdown();
  TQXBallRec& b = block_.BallRec;
  if (b.StartCountdown == kCountdownFrames) {
    hooks.Log("開始:");
    b.StartCountdown -= 1;
    return;
  }
  if (!env_.DemoMode) {
    hooks.StartWhistle();
  }
  // A count below zero climbs toward zero, so either sign ends at play.
  if (b.StartCountdown > 0) {
    b.StartCountdown -= 1;
  } else if (b.StartCountdown < 0) {
    b.StartCountdown += 1;
  }
  if (b.StartCountdown == 0) {
    if (!env_.DemoMode) {
      hooks.StartMusic();
    }
    b.Phase = mpPlay;
  }
}

void TMatchRun::StepObjects(TMatchRunHooks& hooks) {
  TQXTeam& t0 = objs_.Team(0);
  TQXTeam& t1 = objs_.Team(1);
  TBallObj& ball = objs_.Ball();
  t0.Update();
  t1.Update();
  ball.Update();
  t0.PlaceHeldBalls();
  t1.PlaceHeldBalls();
  t0.UpdateHitBoxes();
  t1.UpdateHitBoxes();
  ball.UpdateHitBox();
  // Held balls are placed again after the collision check, so the ball position matches the state
  // the check leaves before the effects and numbers step.
  ball.CheckCollision();
  t0.PlaceHeldBalls();
  t1.PlaceHeldBalls();
  for (int i = 0; i < kEffectCount; ++i) {
    objs_.Effect(i).Update();
  }
  hooks.StepNumbers();
}

void TMatchRun::StepPlay(TMatchRunHooks& hooks) {
  TQXBallRec& b = block_.BallRec;
  // The clock decides only on the step it reaches exactly 0; a clock already at 0 or below never
  // ends the match by time.
  if (b.TimeLeft > 0) {
    b.TimeLeft -= 1;
    if (b.TimeLeft == 0) {
      const int32_t out0 = objs_.Team(0).CountOut();
      const int32_t out1 = objs_.Team(1).CountOut();
      // The side with fewer outs wins. For example, out0 = 3 and out1 = 1 gives Winner 1; equal
      // counts give a draw.
      b.Winner = out0 == out1 ? kWinnerDraw : (out0 > out1 ? 1 : 0);
    }
  }
  // Both sides beaten in one step: side 0 wins (every peer decides alike).
  if (objs_.Team(0).IsBeaten()) {
    b.Winner = 1;
  }
  if (objs_.Team(1).IsBeaten()) {
    b.Winner = 0;
  }
  if (b.Winner == kWinnerNone) {
    return;
  }
  // Winner 0 gives team 0 moWon and team 1 moLost, Winner 1 the reverse, and any other value (the
  // draw) gives moDraw to both.
  const uint8_t r0 = b.Winner == 0 ? moWon : (b.Winner == 1 ? moLost : moDraw);
  const uint8_t r1 = b.Winner == 0 ? moLost : (b.Winner == 1 ? moWon : moDraw);
  objs_.Team(0).Rec().Result = r0;
  objs_.Team(1).Rec().Result = r1;
  // The result phases count frames from this reset.
  b.SinceWhistle = 0;
  b.Phase = mpResult;
  if (!env_.DemoMode) {
    hooks.StopMusic();
  }
  hooks.Log("終了:");
}

// SinceWhistle counts one per step. At exactly 90 the result is announced. From 91 to 449 a
// SkipResult jumps the count to 450; the announcement step itself cannot be skipped. At 450 or
// more, a demo moves to its walk-off and returns false, while a normal match returns true on this
// and every later step.
bool TMatchRun::StepAfterWhistle(TMatchRunHooks& hooks) {
  TQXBallRec& b = block_.BallRec;
  b.SinceWhistle += 1;
  if (b.SinceWhistle == kResultFrames) {
    b.Phase = mpAfterResult;
    hooks.AnnounceResult();
  }
  if (b.SinceWhistle > kResultFrames && b.SinceWhistle < kMatchOverFrames && hooks.SkipResult()) {
    b.SinceWhistle = kMatchOverFrames;
  }
  if (b.SinceWhistle < kMatchOverFrames) {
    return false;
  }
  if (env_.DemoMode) {
    b.Phase = mpDemoEnd;
    b.SinceWhistle = 0;
    return false;
  }
  return true;
}

bool TMatchRun::StepDemoEnd() {
  TQXBallRec& b = block_.BallRec;
  b.SinceWhistle += 1;
  // The walk-off ends only when both teams are off the court and the ball has stopped.
  // SinceWhistle keeps counting meanwhile but decides nothing here.
  return objs_.Team(0).AllOffCourt() && objs_.Team(1).AllOffCourt() &&
         b.State == static_cast<uint8_t>(TQXBallState::kStopped);
}

bool TMatchRun::Step(TMatchRunHooks& hooks) {
  // Each phase's handler runs on the steps that begin in that phase only, so a phase
  // entered during a step is first handled on the next one (the demo's play starts on its
  // second step).
  const uint8_t phase = block_.BallRec.Phase;
  if (phase == mpStartSync) {
    if (!StepStartSync(hooks)) {
      // A host still waiting for its members moves nothing: however long each member waited,
      // every one starts the match from the same first step.
      return false;
    }
  } else if (phase == mpCountdown) {
    StepCountdown(hooks);
  }
  // Objects move on every step except start-phase steps that are still waiting for members.
  StepObjects(hooks);
  hooks.AfterObjects();
  // This switches on the phase read before any handler ran, so a countdown that reaches play on
  // this step does not also play on it.
  switch (phase) {
    case mpPlay:
      StepPlay(hooks);
      return false;
    case mpResult:
    case mpAfterResult:
      return StepAfterWhistle(hooks);
    case mpDemoEnd:
      return StepDemoEnd();
    // The start and countdown phases never end the match.
    default:
      return false;
  }
}

}  // namespace qx
