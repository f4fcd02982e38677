// The motion machine: the motion-type table, the frame step with its loops,
// holds and events, the end of each motion, the catch window, the revive of a
// put-out player and the jump start.
#include <cmath>

#include "data/btl_msg.h"
#include "data/glb_const.h"
#include "data/glb_record.h"
#include "data/int_math.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/court.h"
#include "match/match_env.h"
#include "match/match_math.h"
#include "match/player.h"
#include "match/team.h"
#include "sound_input/di_vek.h"

namespace qx {

namespace {

// How a motion type picks its start frame.
enum TStart : uint8_t { kFrame0, kByFacing1, kByFacing2, kFrame1, kFrame3 };

// Each row is found by the requested type after the air/ground swap; Stored is what Rec->MType
// receives, so a request and what reads back can differ.
struct TMotionDef {
  int16_t Anim;      // animation; -1: by z-facing from AnimZ, -2: crouch by life
  uint8_t Start;     // TStart
  bool KeepDash;     // the new flags keep the old dash bit
  uint16_t Flags;    // motion flags
  uint8_t Stored;    // the type as stored
  int16_t AnimZ[3];  // animations by z-facing 0, 1, 2
};

// Flag sets several motions share.
constexpr uint16_t kFree = mfJumpable | mfRestartOnTurn;  // on foot with nothing under way
constexpr uint16_t kKnocked = mfAirborne | mfCannotAct | mfHitTest;  // flying from a hit
constexpr uint16_t kHurt = mfCannotAct | mfHurtPose;                 // down or getting up

// Rows 17 and 18 store as 2 and 3: once set they read back as walk and dash but keep mfAwaitPass,
// which is how StepMotion tells the awaiting walks apart.
constexpr TMotionDef kMotions[kMTypeCount] = {
    {0, kByFacing1, false, kFree, 0, {}},                               // 0 stand
    {-1, kFrame0, false, kFree, 0, {40, 41, 42}},                       // 1 idle look
    {1, kFrame0, false, kFree, 2, {}},                                  // 2 walk
    {2, kFrame0, false, mfDashing | mfJumpable, 3, {}},                 // 3 dash
    {3, kByFacing2, true, mfAirborne | mfAction, 4, {}},                // 4 take-off
    {23, kByFacing1, true, mfAirborne | mfRestartOnTurn, 5, {}},        // 5 jump
    {23, kByFacing1, false, mfAirborne | mfRestartOnTurn, 5, {}},       // 6 knock-back rebound
    {4, kByFacing1, false, mfAction, 7, {}},                            // 7 landing
    {5, kFrame0, false, kKnocked, 8, {}},                               // 8 knocked back
    {5, kFrame1, false, kKnocked, 9, {}},                               // 9 knocked back
    {28, kFrame0, false, mfNoJump, 10, {}},                             // 10
    {28, kFrame3, false, mfNoJump, 11, {}},                             // 11
    {-2, kFrame0, false, mfCannotAct, 12, {}},                          // 12 crouch
    {8, kFrame0, false, kHurt, 13, {}},                                 // 13 get up
    {37, kByFacing1, false, kHurt, 14, {}},                             // 14 get up, second part
    {9, kByFacing2, false, mfAction, 15, {}},                           // 15
    {10, kByFacing2, false, kFree | mfAwaitPass, 16, {}},               // 16 await pass
    {38, kFrame0, false, kFree | mfAwaitPass, 2, {}},                   // 17 walk awaiting pass
    {39, kFrame0, false, mfDashing | mfJumpable | mfAwaitPass, 3, {}},  // 18 dash awaiting pass
    {11, kFrame0, false, mfAction | mfJumpable, 19, {}},                // 19 brake
    {-1, kFrame0, true, mfAction, 20, {12, 13, 14}},                    // 20 shot
    {15, kByFacing2, true, mfAction, 21, {}},                           // 21 pass
    {-1, kFrame0, true, mfAirborne | mfAction, 22, {16, 17, 18}},       // 22 jump shot
    {-1, kFrame0, true, mfAirborne | mfAction, 23, {24, 25, 26}},       // 23 jump pass
    {20, kByFacing2, true, mfAction, 24, {}},                           // 24 catch
    {21, kByFacing2, true, mfAirborne | mfAction, 25, {}},              // 25 jump catch
    {22, kByFacing1, true, mfAction, 26, {}},                           // 26
    {35, kByFacing1, true, mfAirborne | mfAction, 27, {}},              // 27
    {29, kFrame0, false, kHurt, 28, {}},                                // 28 down
    {30, kFrame0, false, kHurt, 29, {}},                                // 29 down
    {31, kFrame0, false, kKnocked | mfOutOfPlay | mfLocked, 30, {}},    // 30 out
    {32, kFrame0, false, mfLocked, 31, {}},                             // 31 win pose
    {33, kFrame0, false, mfLocked, 32, {}},                             // 32 lose pose
    {34, kByFacing2, true, mfAction, 33, {}},                           // 33
    {47, kFrame0, false, 0, 34, {}},                                    // 34..39 walker poses
    {48, kFrame0, false, 0, 35, {}},
    {49, kFrame0, false, 0, 36, {}},
    {50, kFrame0, false, 0, 37, {}},
    {51, kFrame0, false, 0, 38, {}},
    {52, kFrame0, false, 0, 39, {}},
};

// Moves v one step toward 0; true once it is 0.
bool CountDown(int32_t& v) {
  return StepTowardZero(v, 1);
}

}  // namespace

void TQXPlayer::SetMType(uint8_t type, bool force) {
  // Without force, a locked motion cannot be left and asking for the type already stored does
  // nothing; force restarts the same motion, as the crouch repeat and the wall hit on a knocked
  // player need.
  if (!force && ((Rec->MFlags & mfLocked) != 0 || type == Rec->MType)) {
    return;
  }
  // Once the player's own team has a result, a put-out is turned into a get-up.
  if (all_ob_tx_.AllObj != nullptr && OwnTeam().Rec().Result != moNone && type == mtOut) {
    type = mtGetUp;
  }
  if (type >= kMTypeCount) {
    // An unknown type changes nothing, not even the counters.
    env_.ErrorText = "予期せぬtMtype(SetMType)";
    if (env_.Glb != nullptr) {
      env_.Glb->SetErrText(env_.ErrorText);
    }
    return;
  }
  // Every type except the two awaiting walks resets the per-motion counters; CatchTime -1 means no
  // catch window is open.
  if (type != mtWalkAwait && type != mtDashAwait) {
    Rec->MotionTime = 0;
    Rec->Frame = 0;
    Rec->LoopFrame = 0;
    Rec->WaitTime = 0;
    Rec->DuckTime = 0;
    Rec->DashHold = 0;
    Pos->BrakeCount = 0;
    Rec->CatchTime = -1;
    Rec->LandingKnown = 0;
    // DownTime survives into the knocked motions because the get-up count in StepMotion goes on
    // from it.
    if (type != mtKnock8 && type != mtKnock9) {
      Rec->DownTime = 0;
    }
  }
  const uint16_t old_flags = Rec->MFlags;
  // The swap looks at the flags of the motion being left, so a shot asked for in the air becomes a
  // jump shot and a jump asked for on the ground becomes a stand, before the row is read.
  if (old_flags & mfAirborne) {
    if (type == mtStand)
      type = mtJump;
    else if (type == mtShot)
      type = mtJumpShot;
    else if (type == mtPass)
      type = mtJumpPass;
    else if (type == mtCatch)
      type = mtJumpCatch;
  } else {
    if (type == mtJump)
      type = mtStand;
    else if (type == mtJumpShot)
      type = mtShot;
    else if (type == mtJumpPass)
      type = mtPass;
    else if (type == mtJumpCatch)
      type = mtCatch;
  }
  const TMotionDef& d = kMotions[type];
  // Any FacingZ past fzFar is folded into fzAcross before it picks an animation or a start frame.
  const uint8_t fz = Pos->FacingZ <= fzFar ? Pos->FacingZ : uint8_t{fzAcross};
  if (d.Anim == -1) {
    Rec->Anim = d.AnimZ[fz];
  } else if (d.Anim == -2) {
    // The crouch animation follows Life: below 9 it is 7, otherwise 6.
    Rec->Anim = Rec->Life < 9 ? 7 : 6;
  } else {
    Rec->Anim = d.Anim;
  }
  // The by-facing starts use the facing index as the frame, or twice it: fz 2 starts a pass on
  // frame 4.
  switch (d.Start) {
    case kByFacing1:
      Rec->Frame = fz;
      break;
    case kByFacing2:
      Rec->Frame = fz * 2;
      break;
    case kFrame1:
      Rec->Frame = 1;
      break;
    case kFrame3:
      Rec->Frame = 3;
      break;
    default:
      // The awaiting walks keep their counters but start their own animation at frame 0.
      Rec->Frame = 0;
      break;
  }
  // Only rows marked KeepDash carry the dash bit over, so a shot begun in a dash stays dashing and
  // SpeedByMotion then uses SHFRIC for it.
  Rec->MFlags = static_cast<uint16_t>(d.Flags | (d.KeepDash ? (old_flags & mfDashing) : 0));
  if (type == mtRebound || type == mtJumpShot || type == mtJumpPass || type == mtJumpCatch ||
      type == 27) {
    Rec->JumpedFromAction = 1;
  }
  if (type == mtJumpCatch || type == 27) {
    Rec->JumpShotFlag = 1;
  }
  if (type == mtGetUp) {
    PlayPlayerSound(7);
  } else if (type == mtDown28 || type == mtDown29) {
    PlayPlayerSound(8);
  } else if (type == mtOut) {
    PlayPlayerSound(10);
    Rec->Out = 1;
    if (all_ob_tx_.AllObj != nullptr) {
      all_ob_tx_.AllObj->Effect(0).Spawn(Side, Member, *Pos);
    }
  }
  // This runs after the marks above, so they only stay on rows flagged airborne; every grounded
  // motion clears air time and both jump marks.
  if ((Rec->MFlags & mfAirborne) == 0) {
    Rec->AirTime = 0;
    Rec->JumpShotFlag = 0;
    Rec->JumpedFromAction = 0;
  }
  // From here on MType holds the stored type, which is what the event switch in RunFrameEvents and
  // all later checks see.
  Rec->MType = d.Stored;
  // The first frame's loop setup, sound and event run at once rather than on the next step.
  RunFrameEvents(false);
}

// continued is true only when a loop end jumps back; then the loop counters are not reloaded and
// the frame sound plays only if SoundOnLoop allows it.
void TQXPlayer::RunFrameEvents(bool continued) {
  const TQXMotionFrame& f = FrameRec();
  bool play_sound = true;
  if (!continued) {
    // A loop-start frame loads the count and records itself as the frame to jump back to; a hold
    // frame only loads the count.
    if (f.LoopCode == lcLoopStart) {
      Rec->LoopCount = f.Count;
      Rec->LoopFrame = Rec->Frame;
    } else if (f.LoopCode == lcHold) {
      Rec->LoopCount = f.Count;
    }
  } else {
    play_sound = f.SoundOnLoop != 0;
  }
  // Walkers make no frame sounds, and sound codes below 2 are silent.
  if (play_sound && !IsWalker() && f.Sound >= 2) {
    PlayPlayerSound(f.Sound);
  }
  Rec->FrameByte10 = f.Copied10;
  Rec->FrameTime = 0;
  Rec->FrameWork = 0;
  Rec->FrameEvent = f.EventFrame;
  // Frames without an event mark stop here; a marked frame acts according to the stored motion
  // type.
  if (Rec->FrameEvent == 0) {
    return;
  }
  switch (Rec->MType) {
    case mtDash:
      if (Infield) {
        // Dash steps are counted only for infield players.
        Rec->DashSteps += 1;
      }
      break;
    case mtShot:
      // The ball leaves the hand on the event frame, not when the motion starts; the flag tells a
      // jump throw from a standing one.
      Ball().LaunchShot(*this, false);
      break;
    case mtJumpShot:
      Ball().LaunchShot(*this, true);
      break;
    case mtPass:
      Ball().LaunchPass(*this, false);
      break;
    case mtJumpPass:
      Ball().LaunchPass(*this, true);
      break;
    case mtCatch:
    case mtJumpCatch:
      // Opening the window: from now StepMotion counts CatchTime up and CheckCatchTimeout may
      // close it.
      Rec->CatchTime = 0;
      break;
    case mtType33:
      Ball().SetBallState(TQXBallState::kLoose, false);
      Ball().StopBall();
      break;
    default:
      break;
  }
}

void TQXPlayer::FrameAdvance() {
  Rec->FrameTime += 1;
  const TQXMotionFrame& f = FrameRec();
  // A frame lasts until FrameTime reaches its Duration; StepEnd, set by CheckCatchTimeout in the
  // same step, cuts it short.
  if (Rec->FrameTime < f.Duration && !Ctx.StepEnd) {
    return;
  }
  bool next = false;
  // A loop count of 3 plays the loop body three times (2 and 1 jump back, 0 moves on). A count of
  // 0 or below never reaches 0: it is reset to 0 each pass and the loop runs until the motion is
  // changed.
  if (f.LoopCode == lcLoopEnd) {
    Rec->LoopCount -= 1;
    if (Rec->LoopCount == 0) {
      next = true;
    } else {
      const bool endless = Rec->LoopCount < 0;
      Rec->Frame = Rec->LoopFrame;
      RunFrameEvents(true);
      if (endless) {
        Rec->LoopCount = 0;
        Rec->MotionTime = 0;
      }
    }
  } else if (f.LoopCode == lcHold) {
    Rec->LoopCount -= 1;
    if (Rec->LoopCount == 0) {
      next = true;
    } else if (Rec->LoopCount < 0) {
      Rec->LoopCount = 0;
    }
  } else {
    next = true;
  }
  if (!next) {
    return;
  }
  // The last frame of a motion ends it even without its end mark, so a table that forgets
  // the mark never walks into the next motion's frames.
  if (f.LastFrame != 0 || Rec->Frame >= static_cast<int32_t>(TGrpData::kFramesPerMotion) - 1) {
    EndOfMotion();
  } else {
    // Stepping to the next frame runs its loop setup and event just as a new motion's first frame
    // does.
    Rec->Frame += 1;
    RunFrameEvents(false);
  }
}

void TQXPlayer::EndOfMotion() {
  switch (Rec->MType) {
    case mtTakeOff:
      // The jump itself starts only when the take-off animation has finished.
      StartJump();
      return;
    case mtCrouch:
      // While recovering, the crouch repeats, and each repeat uses up one recovery count; force is
      // needed because the type does not change.
      if (IsRecovering()) {
        Rec->RecoveryCount -= 1;
        SetMType(mtCrouch, true);
      } else {
        SetMType(mtStand, false);
      }
      return;
    case mtCatch:
      SetMType(mtStand, false);
      // Lower computer levels read the easier column of the rank table for the wait after a catch.
      Rec->WaitTime = env_.SceneData->Options[0].ComLevel < kLevelNormal
                          ? Rank(kRankWaitAfterCatch + kRankEasyCatchOffset)
                          : Rank(kRankWaitAfterCatch);
      return;
    case mtDown28:
    case mtDown29:
      // Down motions do not end here; the DownWait countdown in StepMotion moves them on.
      return;
    case mtWalker34:
      SetMType(mtWalker35, false);
      return;
    case mtWalker35:
      SetMType(mtWalker34, false);
      return;
    case mtWalker36:
    case mtWalker37:
      // A pending walker jump sends 36 to 37 and 37 to 38 and is cleared. Without one, 36, 37 and
      // 38 follow WalkerMode; any other mode leaves the pose on its last frame, and because
      // FrameTime keeps growing this is reached again each later step.
      if (Rec->WalkerJump != 0) {
        SetMType(Rec->MType == mtWalker36 ? mtWalker37 : mtWalker38, false);
        Rec->WalkerJump = 0;
        return;
      }
      [[fallthrough]];
    case mtWalker38:
      if (Rec->WalkerMode == wmResumeStroll) {
        SetMType(mtWalker34, false);
      } else if (Rec->WalkerMode == wmResumeDash) {
        SetMType(mtDash, false);
      }
      return;
    default:
      // force makes a stand that ends start over, since the type is unchanged.
      if (Airborne()) {
        SetMType(mtJump, false);
      } else {
        SetMType(mtStand, true);
      }
      return;
  }
}

void TQXPlayer::CheckCatchTimeout() {
  const TQXBallRec& b = all_ob_tx_.BallRec;
  const bool hard = env_.SceneData->Options[0].ComLevel >= kLevelNormal;
  int column;
  if (b.State == static_cast<uint8_t>(TQXBallState::kShot)) {
    if (b.Special != -1) {
      column = kRankCatchWindowSpecial;
    } else if (b.PowerRow >= 1 && b.PowerRow <= 6) {
      // Power rows 1..6 pick columns counting down from kRankCatchWindowPower0, so PowerRow 3
      // reads Power0 - 3; any other row reads Power0 itself.
      column = kRankCatchWindowPower0 - b.PowerRow;
    } else {
      column = kRankCatchWindowPower0;
    }
  } else {
    column = kRankCatchWindowPass;
  }
  const int32_t len = Rank(hard ? column : column + kRankEasyCatchOffset);
  // A player who already holds the ball gets a quarter of the window: a length of 40 becomes 10.
  const int32_t limit = HoldsBall() ? len / 4 : len;
  // Closing the window sets StepEnd, which makes FrameAdvance end the current frame in this same
  // step.
  if (Rec->CatchTime > limit) {
    Rec->CatchTime = -1;
    Ctx.StepEnd = true;
  }
}

void TQXPlayer::PlaceRevived() {
  const TZahyou& bp = all_ob_tx_.PosAt(kBallPosIndex);
  // Side picks the row of sx, so it must be 0 or 1.
  const int32_t sx[2][3] = {{25600, 0, 0}, {25600, 51200, 51200}};
  const int32_t sz[3] = {0, 0, 10800};
  auto dist = [&](int i) { return DistanceXZ(sx[Side][i] - bp.X, sz[i] - bp.Z); };
  // The player ends on the spot farthest from the ball: the farther of spots 0 and 1 (a tie takes
  // 1), then spot 2 if it is farther still.
  int pick = dist(0) > dist(1) ? 0 : 1;
  if (dist(pick) < dist(2)) {
    pick = 2;
  }
  Pos->X = sx[Side][pick];
  Pos->Z = sz[pick];
}

void TQXPlayer::StepMotion() {
  // StepEnd is cleared first so only this step's catch check can cut the frame.
  Ctx.StepEnd = false;
  Rec->MotionTime += 1;
  if (Airborne()) {
    Rec->AirTime += 1;
  }
  // The blink counter runs 0..383 and wraps while the player is a shot target and not out; -1
  // means no blink.
  if (IsShotTarget() && Rec->MType != mtOut) {
    TargetBlink += 1;
    if (TargetBlink >= 384) {
      TargetBlink = 0;
    }
  } else {
    TargetBlink = -1;
  }
  CountDown(Rec->WaitTime);
  // A receiver counts as awaiting the pass only when not under control.
  const bool awaiting = IsReceiver() && !IsControlled();
  switch (Rec->MType) {
    case mtStand:
      if (awaiting) {
        SetMType(mtAwaitPass, false);
      } else if (HoldsBall()) {
        Rec->IdleTime = 0;
      } else {
        Rec->IdleTime += 1;
        if (Rec->IdleTime > Rank(kRankIdleBeforeLook)) {
          Rec->IdleTime = 0;
          SetMType(mtIdleLook, false);
        }
      }
      FrameAdvance();
      break;
    case mtAwaitPass:
      // The stored await type always carries mfAwaitPass, so this returns to a stand as soon as
      // the player stops awaiting.
      if ((Rec->MFlags & mfAwaitPass) && !awaiting) {
        SetMType(mtStand, false);
      }
      FrameAdvance();
      break;
    case mtWalk:
    case mtDash: {
      const bool walk = Rec->MType == mtWalk;
      if ((Rec->MFlags & mfAwaitPass) && !awaiting) {
        // Stored types: asking for the walk again from the awaiting walk changes nothing.
        SetMType(walk ? mtWalk : mtDash, false);
      } else if (!(Rec->MFlags & mfAwaitPass) && awaiting) {
        // Switching to the awaiting variants keeps the walk's counters, because SetMType does not
        // reset them for these two types.
        SetMType(walk ? mtWalkAwait : mtDashAwait, false);
      }
      FrameAdvance();
      break;
    }
    case mtLanding:
      // The landing animation is frozen while either landing hold runs; SpeedByMotion counts both
      // down.
      if (Rec->HoldTime == 0 && Rec->HoldTime2 == 0) {
        FrameAdvance();
      }
      break;
    case mtKnock8:
    case mtKnock9:
      FrameAdvance();
      if (Rec->KnockTime != -1 && Rec->Wrap == 0 && Rec->Carried == 0 &&
          CountDown(Rec->KnockTime)) {
        // At the rebound the speed is cut to 75 percent, e.g. DX 400 becomes 300, and the pad
        // codes are set from the velocity so the facing follows the travel.
        Pos->DX = ApplyPercent(Pos->DX, 75);
        Pos->DZ = ApplyPercent(Pos->DZ, 75);
        DirCodesFromFacing();
        Rec->PadX = Pos->DX > 0 ? dcLess : dcMore;
        // DZ above 100 gives code 2, below -100 code 0, anything between code 1.
        Rec->PadZ = Pos->DZ > 100 ? 2 : (Pos->DZ < -100 ? 0 : 1);
        FacingFromDirCodes();
        SetMType(mtRebound, false);
      }
      break;
    case mtGetUp:
      FrameAdvance();
      // DownTime goes on from the knock, so a long flight shortens the get-up that follows it.
      if (IncToward(Rec->DownTime, Rank(kRankGetUpTime), 1)) {
        SetMType(mtGetUp2, false);
      }
      break;
    case mtDown28:
    case mtDown29:
      if (CountDown(Rec->DownWait)) {
        StopMoving();
        // With life left, or once the other team is beaten, the player gets up; otherwise the
        // player is out.
        SetMType(Rec->Life > 0 || OtherTeam().IsBeaten() ? mtGetUp : mtOut, false);
      }
      FrameAdvance();
      break;
    case mtSlide:
      // Slide frames wait until BrakeCount, stepped down by 2 in SpeedByMotion, reaches 0.
      if (Pos->BrakeCount == 0) {
        FrameAdvance();
      }
      break;
    case mtCatch:
    case mtJumpCatch:
      // The window counts only after a catch frame's event has opened it.
      if (Rec->CatchTime != -1) {
        Rec->CatchTime += 1;
        CheckCatchTimeout();
      }
      FrameAdvance();
      break;
    case mtOut:
      if (Rec->Revives > 0) {
        // A revive comes after KESOTIME steps, or at once when the team has a result.
        if (IncToward(Rec->OutTime, env_.Const->QXDBG.KESOTIME, 1) ||
            OwnTeam().Rec().Result != moNone) {
          const int32_t r = Rec->Revives;
          // Init runs first, so Revives is saved before it and written back one lower.
          Init();
          Rec->Revives = r - 1;
          PlaceRevived();
        }
      } else if (IncToward(Rec->OutTime, kFramesBeforeLeaving, 1)) {
        // Without revives the player stays in the out motion for kFramesBeforeLeaving steps and
        // then goes inactive; the out motion never advances its frames.
        Active = 0;
      }
      break;
    default:
      FrameAdvance();
      break;
  }
}

void TQXPlayer::StartJump() {
  SetMType(mtJump, false);
  PlayPlayerSound(2);
  Rec->HoldTime = 0;
  const TQXConstBlock& k = *env_.Const;
  // A dashing jump takes the higher start speed DBY.
  Pos->DY = Dashing() ? k.QXJP.DBY : k.QXJP.BY;
  // A light jump uses gravity grade 0 whatever the scene option is.
  const int32_t grade = Rec->LightJump ? 0 : env_.SceneData->Options[0].Gravity;
  const int32_t g = ::qx::JumpGravity(k, grade);
  const int32_t p = JumpDistancePercent(k, grade);
  // RiseTime is the number of steps to the top: DY 1200 with g 60 gives 20; a gravity of 0 or less
  // gives 0.
  Rec->RiseTime = g > 0 ? Pos->DY / g : 0;
  // Players not under control jump straight up.
  if (!IsControlled()) {
    Pos->DX = 0;
    Pos->DZ = 0;
    return;
  }
  int32_t dir_x = 0;
  int32_t dir_z = 0;
  TDIVEK* pad = InputDevice();
  const bool cpu = IsCpuSide();
  // Depth input is read only from a human pad, and never for the far or near outfielder.
  if (Member != kFarOutfielder && Member != kNearOutfielder && !cpu && pad != nullptr) {
    if (pad->DirDown(TPadDir::kUp)) {
      dir_z = 1;
    } else if (pad->DirDown(TPadDir::kDown)) {
      dir_z = -1;
    }
  }
  // A dashing jump goes the way the player faces, not the way the pad points, and takes no depth.
  if (Dashing()) {
    dir_x = Pos->BaseFacing == fxLeft ? -1 : (Pos->BaseFacing == fxRight ? 1 : 0);
  } else if (!cpu && Member != kBackOutfielder && pad != nullptr) {
    if (pad->DirDown(TPadDir::kLeft)) {
      dir_x = -1;
    } else if (pad->DirDown(TPadDir::kRight)) {
      dir_x = 1;
    }
  }
  // Only the dash jump sets HoldTime, which FloorContact turns into a landing slide.
  if (Dashing()) {
    Pos->DX = ApplyPercent(Rank(kRankDashJumpX), p) * dir_x;
    Pos->DZ = 0;
    Rec->HoldTime = Rank(kRankDashJumpLandingSlide);
  } else if (dir_x != 0 && dir_z != 0) {
    Pos->DX = ApplyPercent(Rank(kRankJumpDiagonalX), p) * dir_x;
    Pos->DZ = ApplyPercent(Rank(kRankJumpDiagonalZ), p) * dir_z;
  } else {
    Pos->DX = ApplyPercent(Rank(kRankJumpX), p) * dir_x;
    Pos->DZ = ApplyPercent(Rank(kRankJumpZ), p) * dir_z;
  }
}

void TQXPlayer::BeginJump(bool conditional) {
  // A conditional jump needs mfJumpable; mfNoJump blocks every jump.
  if (conditional && (Rec->MFlags & mfJumpable) == 0) {
    return;
  }
  if (Rec->MFlags & mfNoJump) {
    return;
  }
  SetMType(mtTakeOff, false);
  // The take-off starts from a standstill.
  StopMoving();
  PostBattleMsg(2);
}

void TQXPlayer::PostBattleMsg(int32_t kind) {
  // Battle messages are queued but never shown; the queue keeps no match state.
  if (env_.BtlMsg != nullptr) {
    env_.BtlMsg->QueueBtlMsg(kind, {});
  }
}

void TQXPlayer::DashOrBrake(int d) {
  if (Rec->MType != mtDash) {
    // When not dashing, a left or right input turns the player and starts a dash; when dashing,
    // only the opposite direction brakes, and the same direction does nothing.
    if (d == dcLess || d == dcMore) {
      SetFacingX(d == dcLess ? fxLeft : fxRight);
      SetMType(mtDash, false);
    }
  } else if ((d == dcLess && Pos->BaseFacing == fxRight) ||
             (d == dcMore && Pos->BaseFacing == fxLeft)) {
    SetMType(mtBrake, false);
  }
}

void TQXPlayer::StartCrouch() {
  // A crouch starts only from stand, walk or dash, and starting one uses a recovery count just as
  // each repeat in EndOfMotion does.
  if (Rec->MType == mtStand || Rec->MType == mtWalk || Rec->MType == mtDash) {
    SetMType(mtCrouch, false);
    Rec->RecoveryCount -= 1;
  }
}

}  // namespace qx
