/*
 * Default ball handling for a match without throws. Catching writes the holder, thrower and target
 * into the ball record in the state block and zeroes the ball's velocity, and SetBallState clears
 * the holder whenever the ball leaves the hands. The facing helpers convert between a player's
 * facing and its stored pad direction codes. The pad-code readers take a controlled human's pad,
 * or fall back to the stored codes.
 */
#include "match/ball_obj.h"

#include "data/glb_const.h"
#include "match/all_ob_tx.h"
#include "match/match_env.h"
#include "match/match_math.h"
#include "match/player.h"
#include "match/team.h"
#include "sound_input/di_vek.h"
#include "sound_input/sound_service.h"

namespace qx {

TQXBallRec& TBallObj::Rec() {
  return all_ob_tx_.BallRec;
}
const TQXBallRec& TBallObj::Rec() const {
  return all_ob_tx_.BallRec;
}

void TBallObj::SetBallState(TQXBallState state, bool) {
  TQXBallRec& r = Rec();
  r.State = static_cast<uint8_t>(state);
  // Any state but held resets the holder to -1, so the holder fields never name a player while the
  // ball is loose or flying.
  if (state != TQXBallState::kHeld) {
    r.HolderSide = -1;
    r.HolderMember = -1;
  }
}

void TBallObj::StopBall() {
  // With no position record linked, the ball is left untouched.
  if (Pos != nullptr) {
    Pos->DX = 0;
    Pos->DY = 0;
    Pos->DZ = 0;
  }
}

void TBallObj::CatchBall(TQXPlayer& p, bool, bool quiet) {
  TQXBallRec& r = Rec();
  p.Rec->RecoveryCount = 0;
  p.Rec->JumpedFromAction = 0;
  p.Rec->PadSide = dcNone;
  if (p.Airborne()) {
    p.SetMType(mtJump, false);
  }
  if (!quiet) {
    PlayPlayerSound(p, 11);
  }
  // The catcher becomes its team's controlled member before the record names it holder.
  p.OwnTeam().SetControlled(p.Member);
  r.State = static_cast<uint8_t>(TQXBallState::kHeld);
  r.HolderSide = p.Side;
  r.HolderMember = p.Member;
  r.ThrowerSide = p.Side;
  r.ThrowerMember = p.Member;
  r.TargetSide = p.OtherSide;
  // Velocity is zeroed so the held ball does not keep drifting.
  StopBall();
}

bool TBallObj::FaceByPad(TQXPlayer&, bool, bool) {
  return false;
}
void TBallObj::AimAtTarget(TQXPlayer&, bool) {}
void TBallObj::AimAfterCatch(TQXPlayer&) {}

void TBallObj::DirCodesFromFacing(TQXPlayer& p) {
  // Facing always yields dcLess or dcMore here, never dcNone.
  p.Rec->PadX = p.Pos->FacingX == fxLeft ? dcLess : dcMore;
  p.Rec->PadZ = p.Pos->FacingZ;
}

bool TBallObj::FacingFromDirCodes(TQXPlayer& p) {
  const uint8_t fx = p.Pos->FacingX;
  const uint8_t fz = p.Pos->FacingZ;
  // A PadX of dcNone keeps the current facing-x, while facing-z is always copied.
  if (p.Rec->PadX == dcLess) {
    p.Pos->SetFacingX(fxLeft);
  } else if (p.Rec->PadX == dcMore) {
    p.Pos->SetFacingX(fxRight);
  }
  p.Pos->SetFacingZ(p.Rec->PadZ);
  return fx != p.Pos->FacingX || fz != p.Pos->FacingZ;
}

bool TBallObj::SetFacingX(TQXPlayer& p, uint8_t dir) {
  const uint8_t fx = p.Pos->FacingX;
  const uint8_t fz = p.Pos->FacingZ;
  p.Pos->ResetFacing(dir);
  return fx != p.Pos->FacingX || fz != p.Pos->FacingZ;
}

namespace {

// The pad whose held directions steer p, or null when p uses its stored codes.
const TDIVEK* SteeringPad(TQXPlayer& p, bool fresh) {
  // Stored codes are used for CPU or uncontrolled players, and during an auto-action unless fresh.
  if (!p.IsControlled() || p.IsCpuSide() || (p.Rec->Action != aaNone && !fresh)) {
    return nullptr;
  }
  return p.InputDevice();
}

}  // namespace

uint8_t TBallObj::PadXCode(TQXPlayer& p, bool fresh) {
  const TDIVEK* pad = SteeringPad(p, fresh);
  if (pad == nullptr) {
    return p.Rec->PadX;
  }
  // Left wins when left and right are both held.
  return pad->DirDown(TPadDir::kLeft) ? dcLess : (pad->DirDown(TPadDir::kRight) ? dcMore : dcNone);
}

uint8_t TBallObj::PadZCode(TQXPlayer& p, bool fresh) {
  const TDIVEK* pad = SteeringPad(p, fresh);
  if (pad == nullptr) {
    return p.Rec->PadZ;
  }
  return pad->DirDown(TPadDir::kUp) ? dcMore : (pad->DirDown(TPadDir::kDown) ? dcLess : dcNone);
}

void TBallObj::PlayPlayerSound(TQXPlayer& p, int32_t n) {
  // Sound numbers outside 0..127 are dropped silently.
  if (env_.DemoMode || env_.Sound == nullptr || n < 0 || n > 127) {
    return;
  }
  const int32_t pan = SoundPanFromX(p.Pos->X, env_.Sound->PanWidth());
  const TSoundMix mix = SoundMixFromDistance(p.Pos->Z, p.Pos->Y);
  env_.Sound->PlaySE(n, pan, mix.Ground, mix.Height, mix.Depth);
}

void TBallObj::LaunchShot(TQXPlayer& p, bool) {
  // A player not holding the ball leaves the state unchanged.
  if (!p.HoldsBall()) {
    return;
  }
  SetBallState(TQXBallState::kShot, false);
}

void TBallObj::LaunchPass(TQXPlayer& p, bool) {
  if (!p.HoldsBall()) {
    return;
  }
  SetBallState(TQXBallState::kPass, false);
}

}  // namespace qx
