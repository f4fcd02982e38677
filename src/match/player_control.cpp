// Human control of the controlled player and the ball handling of every
// player by its auto-action code: throws and passes, catches, ducks and jump
// dodges, pick-ups and the CPU's release.
#include <cstdlib>

#include "data/edition.h"
#include "data/glb_const.h"
#include "data/int_math.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/match_env.h"
#include "match/match_math.h"
#include "match/player.h"
#include "match/team.h"
#include "sound_input/di_vek.h"

namespace qx {

namespace {

// Queries of a side's pad; a side without one reads neutral.
bool Pressed(const TDIVEK* pad, int b) {
  return pad != nullptr && pad->ButtonPressed(b);
}
bool Held(const TDIVEK* pad, int b) {
  return pad != nullptr && pad->ButtonDown(b);
}
bool DirHeld(const TDIVEK* pad, TPadDir d) {
  return pad != nullptr && pad->DirDown(d);
}
bool AnyDir(const TDIVEK* pad) {
  return pad != nullptr && pad->AnyDirDown();
}
bool Combo(const TDIVEK* pad) {
  return pad != nullptr && pad->ComboPressed();
}

// The three motion types that count as standing on the ground; passes, shots, ducks and catches
// from the ground only start from one of these.
bool OnFeet(uint8_t t) {
  return t == mtStand || t == mtWalk || t == mtDash;
}

// Returns -1, 0 or 1; FaceReleaseTarget compares these signs to tell whether two x offsets point
// the same way.
int32_t Sign(int32_t v) {
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

}  // namespace

void TQXPlayer::CatchSound() {
  // The sound index is 21 plus the level that RatingToLevel gives for Ratings[2], so players of
  // different levels play different catch sounds.
  PlayPlayerSound(21 + RatingToLevel(Ability->Ratings[2]));
}

// An infielder walks on any direction; the back outfielder walks only on up or down, and the other
// outfielders only on left or right.
bool TQXPlayer::PadWantsWalk() const {
  const TDIVEK* pad = InputDevice();
  if (Infield) {
    return AnyDir(pad);
  }
  if (Member == kBackOutfielder) {
    return DirHeld(pad, TPadDir::kUp) || DirHeld(pad, TPadDir::kDown);
  }
  return DirHeld(pad, TPadDir::kLeft) || DirHeld(pad, TPadDir::kRight);
}

// Left wins over right when both are held; a purely vertical press clears the side to dcNone, and
// no direction at all leaves PadSide as it was.
void TQXPlayer::RecordPadSide() {
  const TDIVEK* pad = InputDevice();
  if (DirHeld(pad, TPadDir::kLeft)) {
    Rec->PadSide = dcLess;
  } else if (DirHeld(pad, TPadDir::kRight)) {
    Rec->PadSide = dcMore;
  } else if (DirHeld(pad, TPadDir::kUp) || DirHeld(pad, TPadDir::kDown)) {
    Rec->PadSide = dcNone;
  }
}

// Only the back outfielder sets BackPush: side 0 by holding right, side 1 by holding left.
// ManualControl clears it each call, so it reflects only the current input.
void TQXPlayer::TestBackPush() {
  if (Member == kBackOutfielder &&
      DirHeld(InputDevice(), Side == 0 ? TPadDir::kRight : TPadDir::kLeft)) {
    Rec->BackPush = 1;
  }
}

// A combo press starts a jump only on the ground and only while MotionTime is below JUMPCSLTIME;
// the return value lets callers react to the jump having started.
bool TQXPlayer::JumpWindow() {
  if (!Airborne() && Rec->MotionTime < env_.Const->QXJP.JUMPCSLTIME && Combo(InputDevice())) {
    BeginJump(false);
    return true;
  }
  return false;
}

// Command codes 3 and 4 turn the player left or right before the dash; any other code keeps the
// current facing. DashSteps is set to 1, not incremented.
void TQXPlayer::DashByCommand(bool count_step) {
  const TDIVEK* pad = InputDevice();
  const uint8_t cmd = pad != nullptr ? pad->CommandCode() : 0;
  if (cmd == 3) {
    SetFacingX(fxLeft);
  } else if (cmd == 4) {
    SetFacingX(fxRight);
  }
  SetMType(mtDash, false);
  if (count_step) {
    Rec->DashSteps = 1;
  }
}

void TQXPlayer::ManualControl() {
  // While a pass hand-over is pending the player takes no movement input; HumanBall clears the
  // flag.
  if (Rec->PassHandOver) {
    return;
  }
  Rec->BackPush = 0;
  const TDIVEK* pad = InputDevice();
  const uint8_t cmd = pad != nullptr ? pad->CommandCode() : 0;
  // Only infielders dash by command; an outfielder giving the same command falls through to
  // walking or facing.
  const bool dash_cmd = cmd == 3 || cmd == 4;
  switch (Rec->MType) {
    case mtStand:
      if (Combo(pad)) {
        BeginJump(true);
      } else if (dash_cmd && Infield) {
        DashByCommand(true);
      } else {
        // With no walking direction, the stand motion restarts only when FaceByPad reports a
        // change of facing.
        if (PadWantsWalk()) {
          FaceByPad(true, false);
          SetMType(mtWalk, false);
        } else if (FaceByPad(true, true)) {
          SetMType(mtStand, true);
        }
        RecordPadSide();
      }
      TestBackPush();
      break;
    case mtWalk:
      if (Combo(pad)) {
        BeginJump(true);
      } else if (dash_cmd && Infield) {
        DashByCommand(true);
      } else if (PadWantsWalk()) {
        FaceByPad(true, false);
      } else if (Member == kFarOutfielder || Member == kNearOutfielder) {
        FaceByPad(true, true);
        SetMType(mtStand, false);
      } else if (Member == kBackOutfielder) {
        SetFacingX(Side == 0 ? fxLeft : fxRight);
        SetMType(mtStand, false);
      } else {
        SetMType(mtStand, false);
      }
      RecordPadSide();
      TestBackPush();
      break;
    case mtDash: {
      // Holding the direction opposite the base facing brakes the dash, and braking takes priority
      // over a jump.
      const TPadDir opposite = Pos->BaseFacing == fxLeft ? TPadDir::kRight : TPadDir::kLeft;
      if (DirHeld(pad, opposite)) {
        SetMType(mtBrake, false);
      } else if (Combo(pad)) {
        BeginJump(true);
      }
      break;
    }
    case mtJump:
      // Facing changes in the air only during a jump that did not start from an action; infielders
      // and outfielders call FaceByPad with different arguments, and the jump motion restarts only
      // on a change.
      if (Airborne() && Rec->JumpedFromAction == 0 && AnyDir(pad)) {
        const bool changed = Infield ? FaceByPad(false, false) : FaceByPad(true, true);
        if (changed) {
          SetMType(mtJump, true);
        }
      }
      RecordPadSide();
      TestBackPush();
      break;
    case mtTakeOff:
    case mtLanding:
      if (!Infield) {
        FaceByPad(true, true);
      }
      break;
    case mtCatch:
      if (HoldsBall()) {
        // A dashing catcher holding the ball re-aims only when a pressed direction actually
        // changes its facing.
        if (Dashing() && AnyDir(pad) && FaceByPad(true, false)) {
          AimAfterCatch();
          AimAtTarget(false);
        }
      } else {
        JumpWindow();
      }
      break;
    case mtDuck:
      // A ducking holder who jumps loses the dashing flag, so the jump does not carry the dash.
      if (JumpWindow() && HoldsBall()) {
        Rec->MFlags &= static_cast<uint16_t>(~mfDashing);
      }
      break;
    case mtSlide:
    case mtBrake:
      break;
    default:
      JumpWindow();
      break;
  }
}

// 0 when this player holds the ball, 2 when the ball is stopped or loose and free to take, 1 for
// every other state.
int TQXPlayer::BallRelation() const {
  if (HoldsBall()) {
    return 0;
  }
  const uint8_t s = all_ob_tx_.BallRec.State;
  if (s == static_cast<uint8_t>(TQXBallState::kStopped) ||
      s == static_cast<uint8_t>(TQXBallState::kLoose)) {
    return 2;
  }
  return 1;
}

bool TQXPlayer::BallTouch() const {
  const TQXBallRec& b = all_ob_tx_.BallRec;
  const TQXConstBlock& k = *env_.Const;
  int32_t tolerance;
  // The z tolerance depends on the ball state; a shot can be touched only if thrown by the
  // player's own side, and any state not listed is never touchable.
  switch (static_cast<TQXBallState>(b.State)) {
    case TQXBallState::kStopped:
      tolerance = k.QXB.FREEATARID;
      break;
    case TQXBallState::kShot:
      if (b.ThrowerSide != Side) {
        return false;
      }
      tolerance = k.QXB.ATARID;
      break;
    case TQXBallState::kPass:
    case TQXBallState::kLoose:
      tolerance = k.QXB.ATARID;
      break;
    default:
      return false;
  }
  const int32_t* r = Rec->HurtRect;
  // The ball's top and bottom may come in either order, so they are sorted before testing. Both
  // overlaps use strict comparisons, so rectangles that only share an edge do not touch.
  const int32_t b_low = b.HitTop < b.HitBottom ? b.HitTop : b.HitBottom;
  const int32_t b_high = b.HitTop < b.HitBottom ? b.HitBottom : b.HitTop;
  const bool overlap_x =
      (b.HitLeft > r[0] ? b.HitLeft : r[0]) < (b.HitRight < r[2] ? b.HitRight : r[2]);
  const bool overlap_y = (b_low > r[1] ? b_low : r[1]) < (b_high < r[3] ? b_high : r[3]);
  // Depths are compared in whole hundreds, truncated: ball Z 12345 and player Z 12000 give 123 -
  // 120 = 3, which touches only if the tolerance exceeds 3.
  const int32_t dz = all_ob_tx_.PosAt(kBallPosIndex).Z / 100 - Pos->Z / 100;
  return overlap_x && overlap_y && std::abs(dz) < tolerance;
}

void TQXPlayer::FaceReleaseTarget(bool is_pass) {
  const TQXBallRec& b = all_ob_tx_.BallRec;
  // A pass turns toward the receiver, a shot toward the aimed player; the target counts only if
  // its side is 0 or 1 and its member is in range.
  const int32_t side = is_pass ? b.ReceiverSide : b.AimSide;
  const int32_t member = is_pass ? b.ReceiverMember : b.AimMember;
  if (side >= 0 && side <= 1 && member >= 0 && member <= kBackOutfielder) {
    const TZahyou& t = all_ob_tx_.PosAt(kPlayerPosIndex(side, member));
    const int32_t dx = t.X - Pos->X;
    const int32_t dz = t.Z - Pos->Z;
    // An infielder shooting at a target within 2400 in x and 1200 in z keeps its current facing.
    if (!Infield || is_pass || std::abs(dx) > 2400 || std::abs(dz) > 1200) {
      DirCodesFromFacing();
      // The held ball lies at the hand, in front of the player: when it lies between the
      // player and the target in x, the player already faces the target and keeps its code.
      const int32_t ball_x = all_ob_tx_.PosAt(kBallPosIndex).X;
      const bool between = Sign(ball_x - Pos->X) != 0 && Sign(t.X - ball_x) != 0 &&
                           Sign(ball_x - Pos->X) == Sign(t.X - ball_x);
      if (!between) {
        Rec->PadX = t.X >= Pos->X ? dcMore : dcLess;
      }
      const bool below = t.Z < Pos->Z;
      // Steep means the z gap is more than half the x gap: dx 1000 and dz -600 gives 1200 > 1000,
      // below and steep, so PadZ becomes 0.
      const bool steep = std::abs(dz) * 2 > std::abs(dx);
      Rec->PadZ = below ? (steep ? 0 : 1) : (steep ? 2 : 1);
      FacingFromDirCodes();
    }
    return;
  }
  // Without a valid target, the far outfielder gets PadZ dcLess and the near one dcMore; any other
  // player keeps its facing.
  if (Member == kFarOutfielder || Member == kNearOutfielder) {
    DirCodesFromFacing();
    Rec->PadZ = Member == kFarOutfielder ? dcLess : dcMore;
    FacingFromDirCodes();
  }
}

void TQXPlayer::CpuRelease() {
  // Clearing the action first stops HandleBall's case 13 from calling this release again.
  Rec->Action = aaNone;
  // The motion type is read before any facing change, so the choice between a ground release and a
  // jump release uses the motion on entry; a player in any other motion gets its facing but no
  // release motion.
  const uint8_t t = Rec->MType;
  // Every throw kind from ctPass upward is treated as a pass; lower kinds are shots.
  if (Rec->ThrowKind >= ctPass) {
    DirCodesFromFacing();
    if (!Infield) {
      // Toward larger own-side x: the outfielder faces its own infield on either side.
      Rec->PadX = Side == 1 ? dcMore : dcLess;
      Rec->PadZ = dcNone;
    } else if (RandomChance(33)) {
      Rec->PadZ = dcLess;
    } else if (RandomChance(50)) {
      Rec->PadZ = dcMore;
    } else {
      Rec->PadZ = dcNone;
    }
    FacingFromDirCodes();
    if (HoldsBall() && (Rec->MFlags & mfAction) == 0) {
      AimAtTarget(false);
      AimAfterCatch();
    }
    FaceReleaseTarget(true);
    if (OnFeet(t)) {
      SetMType(mtPass, false);
    } else if (t == mtJump) {
      SetMType(mtJumpPass, false);
    }
  } else {
    FaceReleaseTarget(false);
    if (OnFeet(t)) {
      SetMType(mtShot, false);
    } else if (t == mtJump) {
      SetMType(mtJumpShot, false);
    }
  }
}

void TQXPlayer::CatchIfTouching() {
  if (!BallTouch()) {
    return;
  }
  SetMType(mtCatch, false);
  CatchBall(false, false);
  FaceByPad(true, true);
  CatchSound();
}

void TQXPlayer::AutoPickUp() {
  const TQXBallRec& b = all_ob_tx_.BallRec;
  // Only a grounded, standing player picks up, and only a loose ball.
  if (Airborne() || Rec->MType != mtStand ||
      b.State != static_cast<uint8_t>(TQXBallState::kLoose)) {
    return;
  }
  // Infielders share zone 0, while each outfielder's zone is its member number; the ball must
  // record this side as reaching it in that zone.
  const int32_t zone = Infield ? 0 : Member;
  if (b.ReachOwner[Side] == Side && b.ReachZone[Side] == zone) {
    CatchIfTouching();
  }
}

void TQXPlayer::HandleBall() {
  const TDIVEK* pad = InputDevice();
  const TQXBallRec& b = all_ob_tx_.BallRec;
  const uint8_t t = Rec->MType;
  switch (Rec->Action) {
    case 0:
      if (!IsRecovering()) {
        if (IsControlled() && !IsCpuSide()) {
          HumanBall();
        } else {
          if (t == 27 && !HoldsBall()) {
            Rec->FrameTime = 0;
          }
          AutoPickUp();
        }
      } else if (t == mtStand) {
        SetMType(mtCrouch, false);
        Rec->RecoveryCount -= 1;
      }
      break;
    case 1:
      // An outfielder under action 1 gets only the jump window, during its shot or pass.
      if (!Infield) {
        if (t == mtShot || t == mtPass) {
          JumpWindow();
        }
        break;
      }
      if (OnFeet(t)) {
        // A threat is a ball held by the other side or aimed at this side; DuckUsed allows one
        // duck until something resets it.
        const bool threatened =
            (b.State == static_cast<uint8_t>(TQXBallState::kHeld) && b.HolderSide == OtherSide) ||
            b.AimSide == Side;
        if (Rec->DuckUsed == 0 && threatened && Pressed(pad, 0)) {
          SetMType(mtDuck, false);
          CatchSound();
          Rec->DuckUsed = 1;
        }
      } else if (t == mtShot || t == mtPass) {
        JumpWindow();
      } else if (t == mtCatch || t == mtJumpCatch) {
        if (BallTouch()) {
          CatchBall(false, false);
        }
        if (HoldsBall() && AnyDir(pad)) {
          FaceByPad(false, false);
        }
      } else if (t == mtDuck) {
        Rec->DuckTime += 1;
        // Resetting FrameTime holds the duck pose while button 0 stays held, for fewer than
        // ECYOKERMT frames counted by DuckTime.
        if (Rec->DuckTime < env_.Const->QXNAIYA.ECYOKERMT && Held(pad, 0)) {
          Rec->FrameTime = 0;
        }
      }
      break;
    case 3:
      if (OnFeet(t)) {
        CatchIfTouching();
      }
      break;
    case 5:
    case 6:
      AutoPickUp();
      break;
    case 8:
      // The scripted duck and catch wait until ReactWait reaches 0.
      if (Rec->ReactWait == 0) {
        if (OnFeet(t)) {
          SetMType(mtDuck, true);
          CatchSound();
        } else if (t == mtDuck) {
          Rec->FrameTime = 0;
        }
      }
      break;
    case 12:
      if (Rec->ReactWait == 0 && OnFeet(t)) {
        SetMType(mtCatch, true);
        CatchSound();
      }
      break;
    case 13:
      if (Rec->ActWait < 1 && (Rec->MFlags & mfAction) == 0) {
        // Infielders must first finish the step goal or pass side x 24400; outfielders release as
        // soon as the wait is over. A jump throw first jumps if allowed, then releases once
        // AirTime reaches ReleaseFrame.
        if (!Infield || Rec->DashSteps >= Rec->StepGoal || GetSideX() > 24400) {
          if (Rec->ThrowKind == ctJumpShot || Rec->ThrowKind == ctJumpPass) {
            if (Rec->MFlags & mfJumpable) {
              BeginJump(false);
            } else if (Rec->AirTime >= Rec->ReleaseFrame) {
              CpuRelease();
            }
          } else {
            CpuRelease();
          }
        }
      }
      break;
    default:
      break;
  }
}

void TQXPlayer::ReleaseByPad(uint8_t pass_type, uint8_t shot_type) {
  const TDIVEK* pad = InputDevice();
  // Button 0 passes and button 1 shoots; when both are pressed, the pass wins.
  if (Pressed(pad, 0)) {
    FaceReleaseTarget(true);
    SetMType(pass_type, false);
  } else if (Pressed(pad, 1)) {
    FaceReleaseTarget(false);
    SetMType(shot_type, false);
  }
}

void TQXPlayer::HumanBall() {
  // A pending hand-over is consumed here: the flag is cleared and this call does nothing else.
  if (Rec->PassHandOver) {
    Rec->PassHandOver = 0;
    return;
  }
  const TDIVEK* pad = InputDevice();
  const TQXConstBlock& k = *env_.Const;
  const int r = BallRelation();
  switch (Rec->MType) {
    case mtStand:
    case mtWalk:
    case mtDash:
    case mtBrake:
      if (r == 0) {
        ReleaseByPad(mtPass, mtShot);
      } else if (Pressed(pad, 0)) {
        SetMType(mtDuck, false);
        CatchSound();
        if (r == 2 && BallTouch()) {
          CatchBall(false, false);
        }
      } else if (Pressed(pad, 1) && Rec->WaitTime == 0) {
        SetMType(mtCatch, false);
        CatchSound();
      }
      break;
    case mtCatch:
    case mtJumpCatch: {
      if (BallTouch()) {
        CatchBall(false, false);
      }
      const TPadDir ahead = Pos->BaseFacing == fxLeft ? TPadDir::kLeft : TPadDir::kRight;
      // A dashing infielder with no action who holds forward leaves the catch pose and resumes
      // dashing.
      if (Rec->MType == mtCatch && Rec->Action == aaNone && Infield && Dashing() &&
          DirHeld(pad, ahead)) {
        SetMType(mtDash, false);
      }
      if (HoldsBall() && Rec->MType == mtCatch) {
        if (Combo(pad)) {
          Rec->MFlags &= static_cast<uint16_t>(~mfDashing);
          BeginJump(false);
        } else if (Pressed(pad, 0)) {
          if (AnyDir(pad)) {
            FaceByPad(true, false);
            AimAfterCatch();
          }
          FaceReleaseTarget(true);
          Rec->MFlags &= static_cast<uint16_t>(~mfDashing);
          SetMType(mtPass, false);
        } else if (Pressed(pad, 1)) {
          if (AnyDir(pad)) {
            FaceByPad(true, false);
            AimAtTarget(false);
          }
          FaceReleaseTarget(false);
          Rec->MFlags &= static_cast<uint16_t>(~mfDashing);
          SetMType(mtShot, false);
        }
      }
      break;
    }
    case mtDuck:
    case mtJumpDodge:
      if (Held(pad, 0) && !HoldsBall()) {
        Rec->FrameTime = 0;
      }
      break;
    case mtJump: {
      // Jump input counts only while rising or at or above NOTKEYH times 100 in height.
      const bool live = Pos->DY > 0 || Pos->Y >= k.QXJP.NOTKEYH * 100;
      if (!live || Rec->JumpedFromAction != 0 || !Airborne()) {
        break;
      }
      if (r == 0) {
        ReleaseByPad(mtJumpPass, mtJumpShot);
      } else if (Pressed(pad, 0)) {
        SetMType(mtJumpDodge, false);
        CatchSound();
        const TQXBallRec& b = all_ob_tx_.BallRec;
        TQXTeam& team = OwnTeam();
        const int32_t controlled = team.Rec().Controlled;
        // Dodging a pass aimed at this team's controlled infielder passes control to the team's
        // receiver.
        if (b.State == static_cast<uint8_t>(TQXBallState::kPass) && b.ReceiverSide == Side &&
            b.ReceiverMember >= 0 && b.ReceiverMember <= kLastInfielder &&
            b.ReceiverMember == controlled) {
          // The pass goes on to the team's receiver; a team without one keeps its control.
          const int32_t receiver = team.Rec().Receiver;
          if (receiver >= 0 && receiver <= kLastInfielder) {
            team.SetControlled(receiver);
            // The hand-over flag is set only if SetControlled really moved control, so the new
            // player skips its next input once. PickReceiver is called even when no valid receiver
            // exists.
            if (team.Rec().Controlled == receiver) {
              team.Player(receiver).Rec->PassHandOver = 1;
            }
          }
          team.PickReceiver(receiver, b.ThrowerMember, true);
        }
      } else if (Pressed(pad, 1)) {
        SetMType(mtJumpCatch, false);
        CatchSound();
        if (BallTouch()) {
          CatchBall(false, false);
        }
      }
      break;
    }
    default:
      break;
  }
  // In DevDataMode 1, button 3 drops a held ball as loose, carrying the player's velocity.
  if constexpr (DevDataMode == 1) {
    if (HoldsBall() && Pressed(pad, 3)) {
      SetMType(Airborne() ? mtJump : mtStand, false);
      Ball().SetBallState(TQXBallState::kLoose, false);
      TZahyou& bp = all_ob_tx_.PosAt(kBallPosIndex);
      bp.DX = Pos->DX;
      bp.DY = Pos->DY;
      bp.DZ = Pos->DZ;
    }
  }
}

}  // namespace qx
