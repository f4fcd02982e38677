// The action word of a player without pad control: keeping or dropping the
// code from frame to frame, the choosers (chasing, approaching a pass,
// meeting a shot, catching a pass, walking off, area keeping) and the
// execution of the word as motions.
#include <cstdlib>
#include <string>

#include "data/edition.h"
#include "data/glb_const.h"
#include "data/glb_record.h"
#include "data/int_math.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/auto_action.h"
#include "match/court.h"
#include "match/match_env.h"
#include "match/player.h"
#include "match/team.h"
#include "platform/text_codec.h"

namespace qx {

namespace {

int32_t Abs(int32_t v) {
  return v < 0 ? -v : v;
}

// The pad direction that walks from `from` to `to`: dcLess when the target lies
// more than dead below, dcMore when more than dead above, else keep.
uint8_t PadDirectionToward(int32_t from, int32_t to, int32_t dead, uint8_t keep) {
  if (to < from - dead) {
    return dcLess;
  }
  if (to > from + dead) {
    return dcMore;
  }
  return keep;
}

// Developer watch names (Shift-JIS) of the recovery box.
std::string WatchName(const char* utf8) {
  return platform::Utf8ToCp932(utf8);
}

bool OnFeetForWalk(uint8_t t) {
  return t == mtStand || t == mtWalk || t == mtAwaitPass;
}

}  // namespace

TPlayerThink::TPlayerThink(TQXPlayer& player, TAllObTx& block, TMatchEnv& env)
    : P(player),
      Block(block),
      Env(env),
      K(*env.Const),
      R(*player.Rec),
      Pos(*player.Pos),
      B(block.BallRec),
      BP(block.PosAt(kBallPosIndex)) {}

void TPlayerThink::StoreWord() {
  R.Action = P.Ctx.Action;
  R.PadX = P.Ctx.PadX;
  R.PadZ = P.Ctx.PadZ;
  R.ActionExtra = P.Ctx.Extra;
}

bool TPlayerThink::PassToMe() const {
  return PassFlies() && B.ReceiverSide == P.Side && B.ReceiverMember == P.Member;
}

bool TPlayerThink::IOwnPass() const {
  return PassFlies() && B.ThrowerSide == P.Side && B.ThrowerMember == P.Member;
}

int32_t TPlayerThink::DeadZone() const {
  return P.Infield != 0 ? 800 : 1600;
}

int32_t TPlayerThink::InfieldIndex() const {
  return P.Member <= kLastInfielder ? P.Member : 0;
}

uint8_t TPlayerThink::ScreenPadX(uint8_t own_side) const {
  const bool raw = (P.Infield != 0 && P.Side == 0) || (P.Infield == 0 && P.Side == 1);
  if (raw || own_side == 1) {
    return own_side;
  }
  return static_cast<uint8_t>(2 - own_side);
}

bool TPlayerThink::IsPassWaiter() const {
  if (!PassFlies() || B.ReceiverSide != P.Side || B.ReceiverMember == P.Member ||
      B.ReceiverMember < 0 || B.ReceiverMember > kLastInfielder) {
    return false;
  }
  const TQXTeamRec& t = P.OwnTeam().Rec();
  return t.Receiver == P.Member || t.Receiver2 == P.Member;
}

void TPlayerThink::ActKeepOrCancel() {
  TQXPlayer::TFrameContext& c = P.Ctx;
  c.Action = R.Action;
  c.PadX = dcNone;
  c.PadZ = dcNone;
  c.Extra = 0;
  // Nothing sets bit 7 of a code; a code is judged by its low seven bits all the same.
  const uint8_t code = static_cast<uint8_t>(c.Action & 0x7F);
  const bool flies = BallIs(TQXBallState::Shot) || PassFlies();
  const bool blocked = (R.MFlags & (mfCannotAct | mfOutOfPlay)) != 0;
  bool keep = false;
  switch (code) {
    case aaNone:
      keep = true;
      R.MeetDelay = 0;
      if (P.Airborne()) {
        R.LeftGround = 1;
      }
      R.DuckUsed = 0;
      break;
    case aaChase:
      keep = flies && !P.HoldsBall();
      break;
    case aaApproach:
      keep = PassFlies() && !P.HoldsBall() && !P.IsControlled();
      break;
    case aaSupport: {
      keep = BallIs(TQXBallState::Held) && B.HolderSide == P.Side && B.HolderMember != P.Member;
      if (keep && P.Infield == 0) {
        const TQXTeamRec& t = P.OwnTeam().Rec();
        int32_t away = 0;
        if (P.Member == kFarOutfielder) {
          away = Abs(Pos.X - t.CentreX);
        } else if (P.Member == kNearOutfielder) {
          away = Abs(Pos.X - t.CentreX2);
        } else {
          away = Abs(Pos.Z - t.CentreZ);
        }
        keep = !P.IsReceiver() && t.CentreSet != 0 && away >= 500;
      }
      break;
    }
    case aaJumpCatch:
      keep = PassFlies();
      break;
    case aaDuck:
    case aaCpuCatch:
      keep = !blocked && DodgeStillHolds(code);
      break;
    case aaJumpDodge:
      keep = DodgeStillHolds(code);
      break;
    case aaDodge3:
      keep = true;
      break;
    case aaMeetShot:
      keep = BallIs(TQXBallState::Shot);
      break;
    case aaCpuThrow:
      keep = P.HoldsBall();
      break;
    default:
      keep = code > aaReserved;
      break;
  }
  if (!keep) {
    c.Action = aaNone;
    return;
  }
  if (code == aaDuck || code == aaJumpDodge || code == aaCpuCatch) {
    StepTowardZero(R.ReactWait, 1);
  }
}

void TPlayerThink::ActChaseBall(bool force) {
  TQXPlayer::TFrameContext& c = P.Ctx;
  if (!force && P.Infield != 0) {
    return;
  }
  if (P.IsRecovering() || P.Airborne() || (P.Infield == 0 && R.LeftGround != 0)) {
    return;
  }
  if (c.Action != aaNone && c.Action != aaChase) {
    return;
  }
  if (!BallIs(TQXBallState::Stopped) && !BallIs(TQXBallState::Loose)) {
    return;
  }
  const int32_t zone = P.Infield != 0 ? 0 : P.Member;
  if (B.ReachOwner[P.Side] != P.Side || B.ReachZone[P.Side] != zone) {
    return;
  }
  c.Action = aaChase;
  const int32_t dx = B.LandX - Pos.X;
  const int32_t dz = B.LandZ - Pos.Z;
  const bool agree = B.ReachOwner[0] == B.ReachOwner[1];
  if (agree) {
    c.PadX = PadDirectionToward(Pos.X, B.LandX, 500, c.PadX);
    c.PadZ = PadDirectionToward(Pos.Z, B.LandZ, 500, c.PadZ);
    c.Extra = (R.DistLanding > 3200 && Abs(dz) < 1600) ? 1 : 0;
  } else {
    if (P.Member == kBackOutfielder) {
      c.PadZ = PadDirectionToward(Pos.Z, B.LandZ, 500, c.PadZ);
      if (c.PadZ == dcNone) {
        c.PadX = PadDirectionToward(Pos.X, B.LandX, 500, c.PadX);
      }
    } else {
      c.PadX = PadDirectionToward(Pos.X, B.LandX, 500, c.PadX);
      if (c.PadX == dcNone) {
        c.PadZ = PadDirectionToward(Pos.Z, B.LandZ, 500, c.PadZ);
      }
    }
    c.Extra = Abs(dx) > 3200 ? 1 : 0;
  }
}

void TPlayerThink::ActApproach() {
  TQXPlayer::TFrameContext& c = P.Ctx;
  const uint8_t a = c.Action;
  if (P.IsRecovering() || P.Airborne() || !PassFlies()) {
    return;
  }
  if (a != aaNone && a != aaApproach && a != aaSupport && a != aaDefend) {
    return;
  }
  const TQXTeamRec& t = P.OwnTeam().Rec();
  int32_t tol_x = 500;
  int32_t tol_z = 500;
  if (B.InnerMoved != 0) {
    tol_x = 300;
    tol_z = 300;
  } else if (t.Controlled != B.ReceiverMember && t.Controlled != t.Receiver) {
    tol_x = 3200;
    tol_z = 1600;
  }
  c.Action = aaApproach;
  c.PadX = PadDirectionToward(Pos.X, B.InnerX, tol_x, c.PadX);
  c.PadZ = PadDirectionToward(Pos.Z, B.InnerZ, tol_z, c.PadZ);
  c.Extra = (R.DistInner > 3200 && Abs(B.InnerZ - Pos.Z) < 1600) ? 1 : 0;
  if (c.PadX == dcNone && c.PadZ == dcNone && B.ReceiverMember == t.Controlled &&
      B.InnerMoved != 0 && BP.Y > 4800 && ShotCoverHit()) {
    c.Action = aaJumpCatch;
  }
}

void TPlayerThink::ActOutfieldCatch() {
  TQXPlayer::TFrameContext& c = P.Ctx;
  if (!BallIs(TQXBallState::Shot) || B.Special == spBoomerang || B.ThrowerSide != P.Side ||
      B.ThrowerMember == P.Member) {
    return;
  }
  if (P.Airborne() || (c.Action != aaNone && c.Action != aaMeetShot)) {
    return;
  }
  if (P.Infield != 0) {
    if (B.ThrowerMember < kFarOutfielder || B.ThrowerMember > kBackOutfielder) {
      return;
    }
    // Asked for every infielder in one frame: the query reads the target place without
    // stepping it (the holder's press moves it once, in its own frame).
    if (P.OwnTeam().PeekTarget(B.ThrowerMember) != P.Member) {
      return;
    }
  }
  c.Action = aaMeetShot;
  const bool other_half = P.Side == 0 ? BP.X >= kCourtCentreX : BP.X <= kCourtCentreX;
  const int32_t z_gap = Abs(BP.Z - Pos.Z);
  const int32_t x_gap = Abs(BP.X - Pos.X);
  if (P.Member == kFarOutfielder || P.Member == kNearOutfielder) {
    const uint8_t away = P.Member == kFarOutfielder ? 2 : 0;
    if (other_half && ((z_gap <= 8000 && BP.FacingZ == away) || z_gap <= 800)) {
      c.PadX = PadDirectionToward(Pos.X, BP.X, 400, c.PadX);
    }
  } else if (P.Member == kBackOutfielder) {
    const bool onward = P.Side == 0 ? BP.DX > 0 : BP.DX < 0;
    if (x_gap <= 8000 && other_half && onward) {
      c.PadZ = PadDirectionToward(Pos.Z, BP.Z, 400, c.PadZ);
    }
  } else {
    const bool back = P.Side == 0 ? BP.DX < 0 : BP.DX > 0;
    if (x_gap <= 8000 && back) {
      c.PadZ = PadDirectionToward(Pos.Z, BP.Z, 400, c.PadZ);
    }
  }
  if (ShotCoverHit()) {
    c.Action = aaJumpCatch;
  }
}

void TPlayerThink::ActJumpPassCatch() {
  TQXPlayer::TFrameContext& c = P.Ctx;
  if ((c.Action != aaNone && c.Action != aaDefend) || !PassToMe()) {
    return;
  }
  if ((R.MFlags & mfJumpable) == 0 || B.JumpPass == 0) {
    return;
  }
  const int32_t limit = R.LightJump != 0 ? K.QXPASS.PACAJPTIME
                                         : PassCatchJumpTime(K, Env.SceneData->Options[0].Gravity);
  // A countdown of -1 means the pass has no catch time running.
  if (B.PassCountdown >= 0 && B.PassCountdown <= limit) {
    c.Action = aaJumpCatch;
  }
}

void TPlayerThink::ActCatchPass() {
  const uint8_t a = P.Ctx.Action;
  if (a != aaNone && a != aaDefend && a != aaJumpCatch) {
    return;
  }
  if ((R.MType != mtStand && R.MType != mtJump) || !PassToMe()) {
    return;
  }
  if (B.PassCountdown < 0 || B.PassCountdown > 8) {
    return;
  }
  if (B.JumpPass != 0 && R.MType == mtJump) {
    P.SetMType(mtJumpCatch, false);
  } else if (B.JumpPass == 0) {
    P.SetMType(mtCatch, false);
  }
  B.PassCountdown = -1;
}

void TPlayerThink::ActReposition() {
  TQXPlayer::TFrameContext& c = P.Ctx;
  c.Action = aaWalkOff;
  c.PadX = P.Side == 0 ? dcLess : dcMore;
  // Exactly at 10,000 the player heads for smaller z as above it.
  c.PadZ = Pos.Z < 10000 ? dcMore : dcLess;
}

void TPlayerThink::ActCrouchReturn() {
  TQXPlayer::TFrameContext& c = P.Ctx;
  const uint8_t a = c.Action;
  if (P.Airborne() || (a != aaNone && a != aaReturn && a != aaReturn2)) {
    return;
  }
  c.Extra = 0;
  const int32_t s = P.GetSideX();
  const int32_t end = EndLineX(Pos.Z);
  int32_t x0 = 0;
  int32_t x1 = 0;
  int32_t z0 = 0;
  int32_t z1 = 0;
  if (P.Member == kFarOutfielder) {
    x0 = 9000, x1 = 25200, z0 = 9900, z1 = 10100;
  } else if (P.Member == kNearOutfielder) {
    x0 = 7400, x1 = 25200, z0 = 500, z1 = 700;
  } else if (P.Member == kBackOutfielder) {
    x0 = end - 1800, x1 = end - 1400, z0 = kSideLineFar, z1 = kSideLineNear;
  } else if (R.RecoveryCount > 0 && R.RecoveryValue > 0) {
    // The box moves away from where the threat comes from.
    int32_t threat = -1;
    if (BallIs(TQXBallState::Held) && B.HolderSide == P.OtherSide) {
      threat = B.HolderMember;
    } else if (PassFlies() && B.ThrowerSide == P.OtherSide) {
      threat = B.ReceiverMember;
    } else if ((BallIs(TQXBallState::Stopped) || BallIs(TQXBallState::Loose)) &&
               B.ReachOwner[P.Side] == P.OtherSide) {
      threat = B.ReachZone[P.Side];
    }
    int32_t kx = 0, kz = 0, kw = 0, kd = 0;
    if (threat == 4) {
      kz = -3200, kw = 5600;
    } else if (threat == 5) {
      kz = 3200, kw = 5600;
    } else if (threat == 6) {
      kx = 4800, kd = 2400;
    } else if (threat >= 0 && threat <= 3) {
      kx = -4800, kd = 2400;
    }
    x0 = 15300 + kx - kw, x1 = 17700 + kx + kw;
    z0 = 5300 + kz - kd, z1 = 6100 + kz + kd;
    if constexpr (DevDataMode == 1) {
      PostRecoveryWatches(threat >= 0 && threat <= 6, kx, kz, kw, kd);
    }
    const uint8_t t = R.MType;
    if ((t == mtStand || t == mtWalk || t == mtDash) && s > end && s < 25200 &&
        Pos.Z > kSideLineFar && Pos.Z < kSideLineNear) {
      StepTowardZero(R.RecoveryValue, 1);
    }
  } else {
    x0 = end, x1 = 25200, z0 = kSideLineFar, z1 = kSideLineNear;
  }
  const bool outfield = P.Infield == 0;
  if (s < x0) {
    c.Action = aaReturn;
    c.PadX = ScreenPadX(2);
    if (!outfield || x0 - s > 3200) {
      c.Extra = 1;
    }
  } else if (s > x1) {
    c.Action = aaReturn;
    c.PadX = ScreenPadX(0);
    if (!outfield || s - x1 > 3200) {
      c.Extra = 1;
    }
  }
  if (Pos.Z < z0) {
    c.Action = aaReturn;
    c.PadZ = dcMore;
  } else if (Pos.Z > z1) {
    c.Action = aaReturn;
    c.PadZ = dcLess;
  }
  R.LeftGround = (outfield && s > x1) ? R.LeftGround : 0;
}

void TPlayerThink::PostRecoveryWatches(bool moved, int32_t kx, int32_t kz, int32_t kw,
                                       int32_t kd) const {
  TGlobal* g = Env.Glb;
  if (g == nullptr) {
    return;
  }
  g->WatchInt(WatchName("屈み戻りTeamNo:"), P.Side);
  g->WatchInt(WatchName("屈み戻りPosNo:"), P.Member);
  g->WatchInt(WatchName("屈み戻りBallSt:"), B.State);
  g->WatchBool(WatchName("屈み戻り位置補正:"), moved);
  g->WatchInt(WatchName("屈み戻りKgX:"), kx);
  g->WatchInt(WatchName("屈み戻りKgZ:"), kz);
  g->WatchInt(WatchName("屈み戻りKgW:"), kw);
  g->WatchInt(WatchName("屈み戻りKgD:"), kd);
}

void TPlayerThink::FollowBallX(int32_t t) {
  if (P.Infield == 0 && IOwnPass()) {
    return;
  }
  P.Ctx.PadX = PadDirectionToward(Pos.X, BP.X, t, P.Ctx.PadX);
}

void TPlayerThink::FollowBallZ(int32_t t) {
  if (PassFlies() && P.Infield == 0) {
    if (IOwnPass()) {
      return;
    }
    P.Ctx.PadZ = B.ReceiverMember == kFarOutfielder
                     ? dcMore
                     : (B.ReceiverMember == kNearOutfielder ? dcLess : dcNone);
    return;
  }
  P.Ctx.PadZ = PadDirectionToward(Pos.Z, BP.Z, t, dcNone);
}

bool TPlayerThink::CatchNear() const {
  return Abs(BP.X - Pos.X) <= 1600 && Abs(BP.Z - Pos.Z) <= 1600 && BP.Y < 3200 &&
         (R.MType == mtStand || R.MType == mtWalk);
}

void TPlayerThink::WalkOrDashByPad(bool& moved) {
  const TQXPlayer::TFrameContext& c = P.Ctx;
  const uint8_t t = R.MType;
  if (c.PadX == dcLess || c.PadX == dcMore) {
    if (c.Extra != 0) {
      if (t == mtStand) {
        P.SetMType(mtWalk, false);
        moved = true;
      } else if (t == mtWalk) {
        P.DashOrBrake(c.PadX);
        moved = true;
      } else if (t == mtDash) {
        P.DashOrBrake(c.PadX);
      }
    } else if (t == mtDash) {
      P.SetMType(mtBrake, false);
    } else if (t == mtStand) {
      P.SetMType(mtWalk, false);
      moved = true;
    }
  }
  if ((c.PadZ == dcLess || c.PadZ == dcMore) && R.MType == mtStand) {
    P.SetMType(mtWalk, false);
    moved = true;
  }
}

bool TPlayerThink::CarryOutIdle(int32_t dead, bool& moved) {
  TQXPlayer::TFrameContext& c = P.Ctx;
  if (P.Member == kFarOutfielder) {
    c.PadZ = dcLess;
    FollowBallX(dead);
  } else if (P.Member == kNearOutfielder) {
    c.PadZ = dcMore;
    FollowBallX(dead);
  } else if (P.Member == kBackOutfielder) {
    c.PadX = P.Side == 0 ? dcLess : dcMore;
    FollowBallZ(dead);
  } else {
    FollowBallZ(dead);
    FollowBallX(dead);
  }
  if (OnFeetForWalk(R.MType)) {
    StoreWord();
    const bool walking = R.MType == mtWalk;
    if (P.FacingFromDirCodes() || walking) {
      P.SetMType(mtStand, true);
    }
    return true;
  }
  if (R.MType == mtDash) {
    P.SetMType(mtBrake, false);
  }
  const bool pass_busy = P.Infield == 0 && (IOwnPass() || PassToMe());
  moved = !pass_busy && !P.IsRecovering();
  return false;
}

void TPlayerThink::CarryOutReturn(bool& moved) {
  TQXPlayer::TFrameContext& c = P.Ctx;
  const uint8_t t = R.MType;
  // An infielder who left the ground outside its area gives the ball up. An outfielder
  // walks back into its area holding it: giving it up there, where its own chase takes
  // it again at once, would drop and re-take the ball until the shot clock runs out.
  if (P.HoldsBall() && P.Infield != 0 && R.LeftGround != 0) {
    if (t == mtStand || t == mtWalk) {
      P.SetMType(mtType33, false);
    } else if (t == mtDash) {
      P.SetMType(mtBrake, false);
    }
    return;
  }
  if (t == mtType33) {
    return;
  }
  if (c.PadX == dcNone) {
    if (c.PadZ == dcNone) {
      if (t != mtStand) {
        P.SetMType(mtStand, false);
      }
    } else if (OnFeetForWalk(t)) {
      P.SetMType(mtWalk, false);
      moved = true;
    }
  } else if (t == mtDash) {
    const bool against = (c.PadX == dcLess && Pos.BaseFacing == fxRight) ||
                         (c.PadX == dcMore && Pos.BaseFacing == fxLeft);
    if (against) {
      P.SetMType(mtBrake, false);
    }
  } else if (c.Extra != 0) {
    if (t == mtStand || t == mtWalk) {
      P.DashOrBrake(c.PadX);
      moved = true;
    }
  } else {
    if (t == mtStand || t == mtAwaitPass) {
      P.SetMType(mtWalk, false);
    }
    moved = true;
  }
}

void TPlayerThink::CarryOutChase(uint8_t code, int32_t dead, bool& moved) {
  TQXPlayer::TFrameContext& c = P.Ctx;
  if (c.PadX == dcNone && c.PadZ == dcNone) {
    if (R.MType == mtDash) {
      P.SetMType(mtBrake, false);
    } else if (R.MType != mtBrake) {
      P.SetMType(mtStand, false);
      FollowBallZ(dead);
      FollowBallX(dead);
      moved = true;
      if (code == aaMeetShot) {
        R.MeetDelay = 8;
      }
    }
  } else if (code != aaMeetShot || StepTowardZero(R.MeetDelay, 1)) {
    WalkOrDashByPad(moved);
  }
  if (code == aaMeetShot && CatchNear()) {
    P.SetMType(mtCatch, false);
    P.CatchSound();
  }
}

bool TPlayerThink::CarryOutFormation(int32_t dead, bool& moved) {
  TQXPlayer::TFrameContext& c = P.Ctx;
  if (c.PadX == dcNone && c.PadZ == dcNone) {
    FollowBallZ(dead);
    FollowBallX(dead);
    StoreWord();
    P.FaceByPad(false, false);
    P.SetMType(P.IsReceiver() ? mtAwaitPass : mtStand, false);
    return true;
  }
  const uint8_t t = R.MType;
  if (c.Extra != 0 && (c.PadX == dcLess || c.PadX == dcMore)) {
    if (t == mtStand || t == mtWalk || t == mtAwaitPass) {
      P.DashOrBrake(c.PadX);
      moved = true;
    } else if (t == mtDash) {
      P.DashOrBrake(c.PadX);
    }
  } else {
    if (Abs(BP.X - Pos.X) > 1600) {
      P.SetFacingX(BP.X > Pos.X ? 1 : 0);
    }
    if (t == mtStand || t == mtDash || t == mtAwaitPass) {
      P.SetMType(mtWalk, false);
    }
  }
  return false;
}

void TPlayerThink::CarryOutCpuThrow(bool& moved) {
  if (StepTowardZero(R.ActWait, 1)) {
    if (P.Infield != 0 && (R.MType == mtStand || R.MType == mtWalk)) {
      P.DashOrBrake(P.Ctx.PadX);
      moved = true;
    } else if (R.MType == mtDash) {
      P.DashOrBrake(P.Ctx.PadX);
    }
  }
}

void TPlayerThink::CarryOutWalkOff(bool& moved) {
  if (R.MType == mtDash) {
    P.DashOrBrake(P.Ctx.PadX);
  } else if ((R.MFlags & (mfAirborne | mfCannotAct)) == 0) {
    P.SetFacingX(P.Ctx.PadX == 2 ? 1 : 0);
    P.SetMType(mtDash, true);
    moved = true;
  }
}

void TPlayerThink::CarryOutAction() {
  if (R.MFlags & mfAction) {
    return;
  }
  const int32_t dead = DeadZone();
  const uint8_t code = static_cast<uint8_t>(P.Ctx.Action & 0x7F);
  bool moved = false;
  switch (code) {
    case aaNone:
      if (CarryOutIdle(dead, moved)) {
        return;
      }
      break;
    case aaReturn:
    case aaReturn2:
      CarryOutReturn(moved);
      break;
    case aaChase:
    case aaApproach:
    case aaMeetShot:
      CarryOutChase(code, dead, moved);
      break;
    case aaSupport:
    case aaDefend:
      if (CarryOutFormation(dead, moved)) {
        return;
      }
      break;
    case aaJumpCatch:
    case aaJumpDodge:
      P.BeginJump(true);
      break;
    case aaCpuThrow:
      CarryOutCpuThrow(moved);
      break;
    case aaWalkOff:
      CarryOutWalkOff(moved);
      break;
    default:  // aaDuck, aaDodge3, aaCpuCatch: the ball handling acts on them
      break;
  }
  if (R.MType == mtDash && Pos.BaseFacing != Pos.FacingX) {
    P.SetMType(mtBrake, false);
  }
  StoreWord();
  if (moved) {
    const bool idle = code == aaNone;
    if (P.FaceByPad(idle, idle) && (R.MFlags & mfRestartOnTurn) != 0) {
      P.SetMType(R.MType, true);
    }
  }
}

}  // namespace qx
