// Player physics: velocity by motion type, movement, the walls and the floor,
// the own area by auto-action, and the landing prediction.
#include <cmath>
#include <cstdlib>

#include "data/glb_const.h"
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

int32_t Sign(int32_t v) {
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

bool IsAirType(uint8_t t) {
  // Type 27 counts as airborne here as in SetMType; the jump dodge is not listed, so
  // PredictLanding gives it the player's own spot.
  return t == mtJump || t == mtJumpShot || t == mtJumpPass || t == mtJumpCatch || t == 27;
}

}  // namespace

int32_t TQXPlayer::JumpGravity() const {
  return ::qx::JumpGravity(*env_.Const, Rec->LightJump ? 0 : env_.SceneData->Options[0].Gravity);
}

// The braking step grows with each call: with k 10 and speed 100 the steps are 10, 20, 30, 40,
// giving 90, 70, 40, 0. SetMType resets BrakeCount for each new motion.
void TQXPlayer::ApplyFriction(int32_t k) {
  Pos->BrakeCount += 1;
  StepTowardZero(Pos->DX, Pos->BrakeCount * k);
  StepTowardZero(Pos->DZ, Pos->BrakeCount * k);
}

void TQXPlayer::WalkSpeed() {
  const TQXConstBlock& k = *env_.Const;
  // Walking speed is rebuilt from zero each step, so releasing the pad stops the player at once.
  StopMoving();
  const uint8_t pad_x = PadXCode(false);
  const uint8_t pad_z = PadZCode(false);
  // With no action, the back outfielder cannot walk along x, and the far and near outfielders
  // cannot walk in depth.
  if (!(Member == kBackOutfielder && Rec->Action == aaNone)) {
    if (pad_x == dcLess) {
      Pos->DX = -ScaleSpeed(k, Rank(kRankWalkX));
    } else if (pad_x == dcMore) {
      Pos->DX = ScaleSpeed(k, Rank(kRankWalkX));
    }
  }
  if (!((Member == kFarOutfielder || Member == kNearOutfielder) && Rec->Action == aaNone)) {
    if (pad_z == dcMore) {
      Pos->DZ = ScaleSpeed(k, Rank(kRankWalkZ));
    } else if (pad_z == dcLess) {
      Pos->DZ = -ScaleSpeed(k, Rank(kRankWalkZ));
    }
  }
  // Moving on both axes swaps in the diagonal speeds, keeping each axis's sign.
  if (Pos->DX != 0 && Pos->DZ != 0) {
    Pos->DX = Sign(Pos->DX) * ScaleSpeed(k, Rank(kRankWalkDiagonalX));
    Pos->DZ = Sign(Pos->DZ) * ScaleSpeed(k, Rank(kRankWalkDiagonalZ));
  }
}

void TQXPlayer::DashSpeed() {
  const TQXConstBlock& k = *env_.Const;
  const int32_t heading = Pos->BaseFacing == fxRight ? 1 : -1;
  const bool held = PadXCode(false) == (heading > 0 ? dcMore : dcLess);
  // DashHold grows while the pad points the way the player faces and falls back by 1 otherwise.
  if (held) {
    Rec->DashHold += 1;
  } else {
    StepTowardZero(Rec->DashHold, 1);
  }
  Pos->DX = ScaleSpeed(k, Rank(kRankDashSpeed)) * heading;
  const uint8_t pad_z = PadZCode(false);
  if (pad_z != dcNone) {
    Pos->DX = Sign(Pos->DX) * ScaleSpeed(k, Rank(kRankDashDiagonalX));
    Pos->DZ = pad_z == dcMore ? ScaleSpeed(k, Rank(kRankDashDiagonalZ))
                              : -ScaleSpeed(k, Rank(kRankDashDiagonalZ));
  } else {
    Pos->DZ = 0;
  }
  // A zero interval or step from the tables means no acceleration rather than a fault.
  const int32_t interval = k.QXNAIYA.DSACCITV;
  const int32_t step = Rank(kRankDashAccelStep);
  // The boost rises one step per interval of holding: interval 8, step 5 and DashHold 20 give 2 *
  // 5 = 10.
  int32_t a = (interval > 0 && step != 0) ? (Rec->DashHold / interval) * step : 0;
  if (step != 0) {
    const int32_t most = Rank(kRankDashAccelMost);
    // A returning player, or a boost past the cap, is held at the cap, and DashHold is set back to
    // match it so it cannot keep building.
    if (Ctx.Action == aaReturn || Ctx.Action == aaReturn2 || a > most) {
      Rec->DashHold = most / step;
      a = most;
    }
  }
  // The boost is added in the direction of travel, so it speeds up either heading.
  Pos->DX = Pos->DX + Sign(Pos->DX) * ScaleSpeed(k, a);
}

void TQXPlayer::ApplyGravity() {
  // No floor test here; KeepInsideCourt stops the fall.
  Pos->DY -= JumpGravity();
}

void TQXPlayer::WallBounce(bool z_wall) {
  const TConstDAM& d = env_.Const->QXDAM;
  SetMType(mtKnock9, false);
  // The bounce uses fixed vertical speed and scales the other axes by the wall's percentages; a
  // player holding the ball drops it.
  Pos->DY = d.WALLBOUNDDY;
  if (z_wall) {
    Pos->DX = ApplyPercent(Pos->DX, d.ZWALLABSDX);
    Pos->DZ = ApplyPercent(Pos->DZ, d.ZWALLABSDZ);
  } else {
    Pos->DX = ApplyPercent(Pos->DX, d.XWALLABSDX);
    Pos->DZ = ApplyPercent(Pos->DZ, d.XWALLABSDZ);
  }
  if (HoldsBall()) {
    Ball().SetBallState(TQXBallState::kLoose, false);
    Ball().StopBall();
  }
}

void TQXPlayer::WallHit(bool z_wall) {
  // Down motions ignore walls.
  if (Rec->MType == mtDown28 || Rec->MType == mtDown29) {
    return;
  }
  const TConstDAM& d = env_.Const->QXDAM;
  // A depth wall reverses DZ; an x wall reverses DX and drops DZ to zero.
  if (z_wall) {
    Pos->DZ = -Pos->DZ;
  } else {
    Pos->DX = -Pos->DX;
    Pos->DZ = 0;
  }
  switch (Rec->MType) {
    case mtLanding:
      StopMoving();
      break;
    case mtKnock8:
    case mtKnock9:
      if (!z_wall) {
        // A knocked player hitting an x wall turns around and restarts the knocked motion with
        // force, since the type stays the same.
        Pos->SetFacingX(Pos->FacingX == fxLeft ? fxRight : fxLeft);
        SetMType(Rec->MType, true);
        Pos->DX = ApplyPercent(Pos->DX, d.XWALLABSDX);
        Pos->DZ = ApplyPercent(Pos->DZ, d.XWALLABSDZ);
      } else {
        Pos->DX = ApplyPercent(Pos->DX, d.ZWALLABSDX);
        Pos->DZ = ApplyPercent(Pos->DZ, d.ZWALLABSDZ);
      }
      Pos->DY = d.WALLBOUNDDY;
      break;
    case mtSlide:
      WallBounce(z_wall);
      break;
    default:
      // An airborne dash into a wall only loses its vertical speed and keeps flying back with
      // reversed DX; any other motion bounces.
      if (Airborne() && Dashing()) {
        Pos->DY = 0;
      } else {
        WallBounce(z_wall);
      }
      break;
  }
  // KnockTime -1 stops the knock countdown, so a player who has hit a wall no longer rebounds from
  // it; DownWait is cleared as well.
  Rec->KnockTime = -1;
  Rec->DownWait = 0;
}

void TQXPlayer::FloorContact() {
  const TQXConstBlock& k = *env_.Const;
  Rec->HoldTime2 = 0;
  Rec->LandingKnown = 0;
  if (Rec->MFlags & mfCannotAct) {
    // A knocked player landing with DownWait left and |DX| above 100 rolls at ROLLSPD the way it
    // was moving: knock 8 goes to down 29 and other types go to down 28.
    if (Rec->DownWait > 0 && std::abs(Pos->DX) > 100) {
      Pos->DX = Sign(Pos->DX) * ScaleSpeed(k, k.QXDAM.ROLLSPD);
      Pos->DY = 0;
      Pos->DZ = 0;
      SetMType(Rec->MType == mtKnock8 ? mtDown29 : mtDown28, false);
    } else {
      SetMType(Rec->Life > 0 || OtherTeam().IsBeaten() ? mtGetUp : mtOut, false);
      StopMoving();
    }
  } else if (Rec->MType == mtJumpDodge) {
    SetMType(mtDuck, false);
    StopMoving();
  } else {
    SetMType(mtLanding, false);
    if (Rec->HoldTime > 0) {
      const long double v =
          std::hypot(static_cast<long double>(Pos->DX), static_cast<long double>(Pos->DZ));
      if (v > 1.0L) {
        // |dx| / v is at most 1, so the direction stays within FCTOVEKMAG whatever the speed.
        const long double mag = k.QXETC.FCTOVEKMAG;
        // The slide direction is the velocity scaled to length FCTOVEKMAG: DX 300, DZ 400 and a
        // magnitude of 100 give 60 and 80.
        Rec->SlideDirX = static_cast<int32_t>(std::trunc(Pos->DX * mag / v));
        Rec->SlideDirZ = static_cast<int32_t>(std::trunc(Pos->DZ * mag / v));
      } else {
        // A speed of 1 or less cancels the slide, which then falls through to the landing pause.
        Rec->HoldTime = 0;
      }
    }
    if (Rec->HoldTime <= 0) {
      Rec->HoldTime2 = Rank(kRankLandingPause);
      StopMoving();
    }
  }
  // Y is set to the floor after the new motion is chosen, so none of the branches above needs to
  // do it.
  Pos->Y = 0;
}

void TQXPlayer::MaxSideX(int32_t v) {
  if (GetSideX() > v) {
    SetSideX(v);
  }
}
void TQXPlayer::MinSideX(int32_t v) {
  if (GetSideX() < v) {
    SetSideX(v);
  }
}
void TQXPlayer::MaxZ(int32_t v) {
  if (Pos->Z > v) {
    Pos->Z = v;
  }
}
void TQXPlayer::MinZ(int32_t v) {
  if (Pos->Z < v) {
    Pos->Z = v;
  }
}

void TQXPlayer::KeepOwnArea() {
  const uint8_t t = Rec->MType;
  const uint8_t a = Rec->Action;
  // The slanted end line is taken at the depth the player stands at when the rule applies.
  const int32_t end_line = EndLineX(Pos->Z);
  if (t == mtWalk || t == mtDash || t == mtBrake) {
    if (a == aaNone || a == aaSupport || a == aaDefend) {
      // The far and near outfielders are pinned to a fixed depth with side x held in a range; the
      // back outfielder is pinned along side x with depth kept inside the side lines.
      if (Member == kFarOutfielder) {
        Pos->Z = 10000;
        MinSideX(9000);
        MaxSideX(25200);
      } else if (Member == kNearOutfielder) {
        Pos->Z = 600;
        MinSideX(7400);
        MaxSideX(25200);
      } else if (Member == kBackOutfielder) {
        SetSideX(end_line - 1600);
        MinZ(kSideLineFar);
        MaxZ(kSideLineNear);
      } else if (a == aaNone) {
        MinZ(kSideLineFar);
        MaxZ(kSideLineNear);
        if (t == mtWalk) {
          MinSideX(EndLineX(Pos->Z));  // at the depth just kept inside the side lines
          MaxSideX(25200);
        }
      }
    } else if (a == aaReturn) {
      if (Member == kFarOutfielder && Pos->DZ < 0) {
        MinZ(10000);
      } else if (Member == kNearOutfielder && Pos->DZ > 0) {
        // The near-side mirror of member 4's rule: held at or before z 600 toward the court.
        MaxZ(600);
      } else if (Member == kBackOutfielder) {
        const bool toward_court = Side == 0 ? Pos->DX < 0 : Pos->DX > 0;
        if (toward_court) {
          MaxSideX(end_line - 1600);
        }
      }
    }
  } else if (t == mtJump && a == aaNone && Member == kBackOutfielder && Pos->DX == 0) {
    SetSideX(end_line - 1600);
  }
}

void TQXPlayer::SpeedByMotion(uint8_t t) {
  const TQXConstBlock& k = *env_.Const;
  switch (t) {
    case mtWalk:
      WalkSpeed();
      break;
    case mtDash:
      DashSpeed();
      break;
    case mtJump:
    case mtJumpShot:
    case mtJumpPass:
    case mtJumpCatch:
    case mtJumpDodge:
      if (Airborne()) {
        ApplyGravity();
      }
      break;
    case mtLanding:
      if (Rec->HoldTime < 1) {
        StepTowardZero(Rec->HoldTime2, 1);
        if (Dashing()) {
          ApplyFriction(Rank(kRankFriction));
        } else {
          StopMoving();
        }
      } else {
        // While HoldTime lasts, the slide speed is derived from HoldTime and the stored direction,
        // and HoldTime drops by 2 each step so the slide fades out.
        Pos->DX = ApplyPercent(Rec->HoldTime, Rec->SlideDirX);
        Pos->DZ = ApplyPercent(Rec->HoldTime, Rec->SlideDirZ);
        StepTowardZero(Rec->HoldTime, 2);
      }
      break;
    case mtKnock8:
    case mtKnock9: {
      const TQXBallRec& b = all_ob_tx_.BallRec;
      // A carried player is released as soon as the ball stops being a shot.
      if (Rec->Carried && b.State != static_cast<uint8_t>(TQXBallState::kShot)) {
        Rec->Carried = 0;
      }
      if (Rec->Carried) {
        const TZahyou& bp = all_ob_tx_.PosAt(kBallPosIndex);
        // A carried player rises at least 100 per step and takes the ball's speed, plus 100 toward
        // it when more than 100 away on that axis.
        Pos->DY = bp.DY > 100 ? bp.DY : 100;
        Pos->DX = bp.X < Pos->X - 100 ? bp.DX - 100 : (bp.X > Pos->X + 100 ? bp.DX + 100 : bp.DX);
        Pos->DZ = bp.Z < Pos->Z - 100 ? bp.DZ - 100 : (bp.Z > Pos->Z + 100 ? bp.DZ + 100 : bp.DZ);
      } else {
        Pos->DY -= ApplyPercent(k.QXDAM.FLYGRV, k.QXDAM.FLYSPDPER);
      }
      break;
    }
    case mtSlide:
      Pos->DX = ApplyPercent(Pos->BrakeCount, Rec->SlideDirX);
      Pos->DZ = ApplyPercent(Pos->BrakeCount, Rec->SlideDirZ);
      StepTowardZero(Pos->BrakeCount, 2);
      break;
    case mtBrake:
      ApplyFriction(Rank(kRankFriction));
      break;
    case mtShot:
      ApplyFriction(Dashing() ? k.QXFRIC.SHFRIC : Rank(kRankFriction));
      break;
    case mtPass:
      ApplyFriction(Dashing() ? k.QXFRIC.PAFRIC : Rank(kRankFriction));
      break;
    case mtCatch:
    case mtDuck:
      if (Dashing()) {
        ApplyFriction(Rank(kRankFriction));
      } else {
        StopMoving();
      }
      break;
    case mtDown28:
    case mtDown29:
      break;
    case mtOut:
      // The out player sways: (OutTime + 22) mod 90 gives +50 for the first 45 values and -50 for
      // the rest, while drifting up 75 each step.
      Pos->DX = (Rec->OutTime + 22) % 90 < 45 ? 50 : -50;
      Pos->DY = 75;
      Pos->DZ = 0;
      break;
    default:
      StopMoving();
      break;
  }
}

void TQXPlayer::MoveByVelocity(uint8_t t) {
  const TQXConstBlock& k = *env_.Const;
  // The fall speed is capped at 800 per step.
  if (Pos->DY < -800) {
    Pos->DY = -800;
  }
  if (t == mtKnock8 || t == mtKnock9) {
    // Knocked players move at FLYSPDPER percent of their velocity, the same scale their gravity
    // uses.
    Pos->X += ApplyPercent(Pos->DX, k.QXDAM.FLYSPDPER);
    Pos->Y += ApplyPercent(Pos->DY, k.QXDAM.FLYSPDPER);
    Pos->Z += ApplyPercent(Pos->DZ, k.QXDAM.FLYSPDPER);
  } else {
    Pos->X += Pos->DX;
    Pos->Y += Pos->DY;
    Pos->Z += Pos->DZ;
  }
  if (Pos->Z < 0) {
    Pos->Z = 0;
  }
}

void TQXPlayer::KeepInsideCourt() {
  const TQXConstBlock& k = *env_.Const;
  // The x walls are not enforced in the demo-end phase.
  if (all_ob_tx_.BallRec.Phase != mpDemoEnd) {
    const bool flying = Rec->MType == mtKnock8 || Rec->MType == mtKnock9;
    if (Pos->X > kCourtLength) {
      // A knocked player flagged to wrap comes in at the far end instead of hitting the wall; the
      // flag is cleared only while the knock countdown is still running.
      if (flying && Rec->Wrap) {
        Pos->X = 1;
        if (Rec->KnockTime != -1) {
          Rec->Wrap = 0;
        }
      } else {
        Pos->X = kCourtLength;
        WallHit(false);
      }
    } else if (Pos->X < 0) {
      if (flying && Rec->Wrap) {
        Pos->X = kCourtLength - 1;
        if (Rec->KnockTime != -1) {
          Rec->Wrap = 0;
        }
      } else {
        Pos->X = 0;
        WallHit(false);
      }
    }
  }
  if (Pos->Z > kCourtDepth) {
    Pos->Z = kCourtDepth;
    Rec->DownWait = 0;
    WallHit(true);
  } else if (Pos->Z < 0) {
    Pos->Z = 0;
    Rec->DownWait = 0;
    WallHit(true);
  }
  if (Pos->Y < 0) {
    // Sinking below the floor lands the player; FloorContact sets Y back to 0.
    FloorContact();
  } else if (Pos->Y > k.QXB.CEILING * 100) {
    Pos->Y = k.QXB.CEILING * 100;
  }
}

void TQXPlayer::PredictLanding() {
  const TQXConstBlock& k = *env_.Const;
  const uint8_t now = Rec->MType;
  // Each airborne type predicts with its own gravity, and knocked players with FLYGRV; every other
  // type lands where it stands.
  if (IsAirType(now)) {
    PredictJumpLanding(JumpGravity());
  } else if (now == mtKnock8 || now == mtKnock9) {
    PredictJumpLanding(k.QXDAM.FLYGRV);
  } else {
    Rec->LandingX = Pos->X;
    Rec->LandingZ = Pos->Z;
  }
}

void TQXPlayer::MovePhysics() {
  const uint8_t t = Rec->MType;
  // The order matters: velocity is set, the position moves, the walls and the floor may change the
  // motion, the own area is enforced, and the landing prediction sees the final state.
  SpeedByMotion(t);
  MoveByVelocity(t);
  KeepInsideCourt();
  if (!env_.SceneData->IsOneTeamMode()) {
    KeepOwnArea();
  }
  PredictLanding();
}

}  // namespace qx
