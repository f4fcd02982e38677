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
#include "match/ball_math.h"
#include "match/court.h"
#include "match/match_env.h"
#include "match/player.h"
#include "match/team.h"
#include "platform/text_codec.h"

namespace qx {

namespace {

using ballmath::Abs;

// The pad direction that walks from `from` to `to`: dcLess when the target lies
// more than dead below, dcMore when more than dead above, else keep.
uint8_t PadDirectionToward(int32_t from, int32_t to, int32_t dead, uint8_t keep) {
  // For example, with from 10000 and dead 500, a target of 9400 gives dcLess, 10600 gives dcMore,
  // and 10400 keeps the given code.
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

// The references bind to the player's Rec and Pos as they are at construction; a later relinking
// of the player does not move them.
TPlayerThink::TPlayerThink(TQXPlayer& player, TAllObTx& block, TMatchEnv& env)
    : p_(player),
      block_(block),
      env_(env),
      k_(*env.Const),
      r_(*player.Rec),
      pos_(*player.Pos),
      b_(block.BallRec),
      bp_(block.PosAt(kBallPosIndex)) {}

// The stored word is what ActKeepOrCancel starts from on the next frame.
void TPlayerThink::StoreWord() {
  r_.Action = p_.Ctx.Action;
  r_.PadX = p_.Ctx.PadX;
  r_.PadZ = p_.Ctx.PadZ;
  r_.ActionExtra = p_.Ctx.Extra;
}

bool TPlayerThink::PassToMe() const {
  return PassFlies() && b_.ReceiverSide == p_.Side && b_.ReceiverMember == p_.Member;
}

bool TPlayerThink::IOwnPass() const {
  return PassFlies() && b_.ThrowerSide == p_.Side && b_.ThrowerMember == p_.Member;
}

// Outfielders get twice an infielder's dead zone: 1600 against 800.
int32_t TPlayerThink::DeadZone() const {
  return p_.Infield != 0 ? 800 : 1600;
}

// Outfielders map to index 0.
int32_t TPlayerThink::InfieldIndex() const {
  return p_.Member <= kLastInfielder ? p_.Member : 0;
}

// Codes 0..2 pass through for players whose side x is not mirrored. For mirrored players, 0 and 2
// swap and 1 stays, so a wish toward larger side x still comes out right on screen.
uint8_t TPlayerThink::ScreenPadX(uint8_t own_side) const {
  const bool raw = (p_.Infield != 0 && p_.Side == 0) || (p_.Infield == 0 && p_.Side == 1);
  if (raw || own_side == 1) {
    return own_side;
  }
  return static_cast<uint8_t>(2 - own_side);
}

// True only for a team-mate of an infielder receiving a flying pass, and only when the team lists
// this member as Receiver or Receiver2.
bool TPlayerThink::IsPassWaiter() const {
  if (!PassFlies() || b_.ReceiverSide != p_.Side || b_.ReceiverMember == p_.Member ||
      b_.ReceiverMember < 0 || b_.ReceiverMember > kLastInfielder) {
    return false;
  }
  const TQXTeamRec& t = p_.OwnTeam().Rec();
  return t.Receiver == p_.Member || t.Receiver2 == p_.Member;
}

// Starts from last frame's stored code with cleared pads and decides per code whether it still
// holds. An idle code also resets MeetDelay and DuckUsed and marks LeftGround while airborne. A
// support code on an outfielder holds only if the player is not the receiver, a centre is set, and
// the player is at least 500 from that centre on the axis its member uses. Unlisted codes above
// aaReserved always hold.
void TPlayerThink::ActKeepOrCancel() {
  TQXPlayer::TFrameContext& c = p_.Ctx;
  c.Action = r_.Action;
  c.PadX = dcNone;
  c.PadZ = dcNone;
  c.Extra = 0;
  // Nothing sets bit 7 of a code; a code is judged by its low seven bits all the same.
  const uint8_t code = static_cast<uint8_t>(c.Action & 0x7F);
  const bool flies = BallIs(TQXBallState::kShot) || PassFlies();
  const bool blocked = (r_.MFlags & (mfCannotAct | mfOutOfPlay)) != 0;
  bool keep = false;
  switch (code) {
    case aaNone:
      keep = true;
      r_.MeetDelay = 0;
      if (p_.Airborne()) {
        r_.LeftGround = 1;
      }
      r_.DuckUsed = 0;
      break;
    case aaChase:
      keep = flies && !p_.HoldsBall();
      break;
    case aaApproach:
      keep = PassFlies() && !p_.HoldsBall() && !p_.IsControlled();
      break;
    case aaSupport: {
      keep =
          BallIs(TQXBallState::kHeld) && b_.HolderSide == p_.Side && b_.HolderMember != p_.Member;
      if (keep && p_.Infield == 0) {
        const TQXTeamRec& t = p_.OwnTeam().Rec();
        int32_t away = 0;
        if (p_.Member == kFarOutfielder) {
          away = Abs(pos_.X - t.CentreX);
        } else if (p_.Member == kNearOutfielder) {
          away = Abs(pos_.X - t.CentreX2);
        } else {
          away = Abs(pos_.Z - t.CentreZ);
        }
        keep = !p_.IsReceiver() && t.CentreSet != 0 && away >= 500;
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
      keep = BallIs(TQXBallState::kShot);
      break;
    case aaCpuThrow:
      keep = p_.HoldsBall();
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
    // While a duck, jump dodge or CPU catch holds, ReactWait steps one toward zero each frame.
    StepTowardZero(r_.ReactWait, 1);
  }
}

// Infielders chase only when forced. A chase starts only on a stopped or loose ball whose reach
// fields name this side and this zone; infielders share zone 0 and outfielders use their member
// number.
void TPlayerThink::ActChaseBall(bool force) {
  TQXPlayer::TFrameContext& c = p_.Ctx;
  if (!force && p_.Infield != 0) {
    return;
  }
  if (p_.IsRecovering() || p_.Airborne() || (p_.Infield == 0 && r_.LeftGround != 0)) {
    return;
  }
  if (c.Action != aaNone && c.Action != aaChase) {
    return;
  }
  if (!BallIs(TQXBallState::kStopped) && !BallIs(TQXBallState::kLoose)) {
    return;
  }
  const int32_t zone = p_.Infield != 0 ? 0 : p_.Member;
  if (b_.ReachOwner[p_.Side] != p_.Side || b_.ReachZone[p_.Side] != zone) {
    return;
  }
  c.Action = aaChase;
  const int32_t dx = b_.LandX - pos_.X;
  const int32_t dz = b_.LandZ - pos_.Z;
  // When both sides' ReachOwner agree, the player walks on both axes with a 500 dead zone.
  // Otherwise the back outfielder settles z first and the others settle x first, turning to the
  // second axis only once the first is settled.
  const bool agree = b_.ReachOwner[0] == b_.ReachOwner[1];
  if (agree) {
    c.PadX = PadDirectionToward(pos_.X, b_.LandX, 500, c.PadX);
    c.PadZ = PadDirectionToward(pos_.Z, b_.LandZ, 500, c.PadZ);
    // The dash flag is set when the landing point is more than 3200 away and within 1600 in z.
    c.Extra = (r_.DistLanding > 3200 && Abs(dz) < 1600) ? 1 : 0;
  } else {
    if (p_.Member == kBackOutfielder) {
      c.PadZ = PadDirectionToward(pos_.Z, b_.LandZ, 500, c.PadZ);
      if (c.PadZ == dcNone) {
        c.PadX = PadDirectionToward(pos_.X, b_.LandX, 500, c.PadX);
      }
    } else {
      c.PadX = PadDirectionToward(pos_.X, b_.LandX, 500, c.PadX);
      if (c.PadX == dcNone) {
        c.PadZ = PadDirectionToward(pos_.Z, b_.LandZ, 500, c.PadZ);
      }
    }
    c.Extra = Abs(dx) > 3200 ? 1 : 0;
  }
}

void TPlayerThink::ActApproach() {
  TQXPlayer::TFrameContext& c = p_.Ctx;
  const uint8_t a = c.Action;
  if (p_.IsRecovering() || p_.Airborne() || !PassFlies()) {
    return;
  }
  if (a != aaNone && a != aaApproach && a != aaSupport && a != aaDefend) {
    return;
  }
  const TQXTeamRec& t = p_.OwnTeam().Rec();
  // The tolerance is 300 once the inner point has moved. It is 3200 in x and 1600 in z when the
  // controlled member is neither the pass receiver nor the team's Receiver, and 500 otherwise.
  int32_t tol_x = 500;
  int32_t tol_z = 500;
  if (b_.InnerMoved != 0) {
    tol_x = 300;
    tol_z = 300;
  } else if (t.Controlled != b_.ReceiverMember && t.Controlled != t.Receiver) {
    tol_x = 3200;
    tol_z = 1600;
  }
  c.Action = aaApproach;
  c.PadX = PadDirectionToward(pos_.X, b_.InnerX, tol_x, c.PadX);
  c.PadZ = PadDirectionToward(pos_.Z, b_.InnerZ, tol_z, c.PadZ);
  c.Extra = (r_.DistInner > 3200 && Abs(b_.InnerZ - pos_.Z) < 1600) ? 1 : 0;
  // Once settled on both axes, the controlled receiver jumps for a high ball at a moved inner
  // point if ShotCoverHit agrees.
  if (c.PadX == dcNone && c.PadZ == dcNone && b_.ReceiverMember == t.Controlled &&
      b_.InnerMoved != 0 && bp_.Y > 4800 && ShotCoverHit()) {
    c.Action = aaJumpCatch;
  }
}

// Handles only a non-boomerang shot thrown by a team-mate. An infielder answers only shots from
// outfielders, and only when PeekTarget names it.
void TPlayerThink::ActOutfieldCatch() {
  TQXPlayer::TFrameContext& c = p_.Ctx;
  if (!BallIs(TQXBallState::kShot) || b_.Special == spBoomerang || b_.ThrowerSide != p_.Side ||
      b_.ThrowerMember == p_.Member) {
    return;
  }
  if (p_.Airborne() || (c.Action != aaNone && c.Action != aaMeetShot)) {
    return;
  }
  if (p_.Infield != 0) {
    if (b_.ThrowerMember < kFarOutfielder || b_.ThrowerMember > kBackOutfielder) {
      return;
    }
    // Asked for every infielder in one frame: the query reads the target place without
    // stepping it (the holder's press moves it once, in its own frame).
    if (p_.OwnTeam().PeekTarget(b_.ThrowerMember) != p_.Member) {
      return;
    }
  }
  c.Action = aaMeetShot;
  const bool other_half = p_.Side == 0 ? bp_.X >= kCourtCentreX : bp_.X <= kCourtCentreX;
  const int32_t z_gap = Abs(bp_.Z - pos_.Z);
  const int32_t x_gap = Abs(bp_.X - pos_.X);
  // The far and near outfielders track the ball's x only while it is in the other half, and either
  // within 8000 in z with the matching z facing or within 800 in z. The back outfielder tracks z
  // when within 8000 in x of a ball in the other half that moves away from its side's end.
  // Infielders track z when within 8000 in x of a ball moving back toward their own end.
  if (p_.Member == kFarOutfielder || p_.Member == kNearOutfielder) {
    const uint8_t away = p_.Member == kFarOutfielder ? fzFar : fzNear;
    if (other_half && ((z_gap <= 8000 && bp_.FacingZ == away) || z_gap <= 800)) {
      c.PadX = PadDirectionToward(pos_.X, bp_.X, 400, c.PadX);
    }
  } else if (p_.Member == kBackOutfielder) {
    const bool onward = p_.Side == 0 ? bp_.DX > 0 : bp_.DX < 0;
    if (x_gap <= 8000 && other_half && onward) {
      c.PadZ = PadDirectionToward(pos_.Z, bp_.Z, 400, c.PadZ);
    }
  } else {
    const bool back = p_.Side == 0 ? bp_.DX < 0 : bp_.DX > 0;
    if (x_gap <= 8000 && back) {
      c.PadZ = PadDirectionToward(pos_.Z, bp_.Z, 400, c.PadZ);
    }
  }
  if (ShotCoverHit()) {
    c.Action = aaJumpCatch;
  }
}

void TPlayerThink::ActJumpPassCatch() {
  TQXPlayer::TFrameContext& c = p_.Ctx;
  if ((c.Action != aaNone && c.Action != aaDefend) || !PassToMe()) {
    return;
  }
  if ((r_.MFlags & mfJumpable) == 0 || b_.JumpPass == 0) {
    return;
  }
  // Light jumpers use a fixed catch time; others take theirs from the gravity option.
  const int32_t limit = r_.LightJump != 0
                            ? k_.QXPASS.PACAJPTIME
                            : PassCatchJumpTime(k_, env_.SceneData->Options[0].Gravity);
  // A countdown of -1 means the pass has no catch time running.
  if (b_.PassCountdown >= 0 && b_.PassCountdown <= limit) {
    c.Action = aaJumpCatch;
  }
}

// Acts only from standing or jumping, on a pass to this player, with the countdown between 0 and
// 8. A jumping player takes a jump pass in the air, and a ground pass is caught standing. Every
// case that gets this far sets the countdown to -1, so it fires once per pass.
void TPlayerThink::ActCatchPass() {
  const uint8_t a = p_.Ctx.Action;
  if (a != aaNone && a != aaDefend && a != aaJumpCatch) {
    return;
  }
  if ((r_.MType != mtStand && r_.MType != mtJump) || !PassToMe()) {
    return;
  }
  if (b_.PassCountdown < 0 || b_.PassCountdown > 8) {
    return;
  }
  if (b_.JumpPass != 0 && r_.MType == mtJump) {
    p_.SetMType(mtJumpCatch, false);
  } else if (b_.JumpPass == 0) {
    p_.SetMType(mtCatch, false);
  }
  b_.PassCountdown = -1;
}

void TPlayerThink::ActReposition() {
  TQXPlayer::TFrameContext& c = p_.Ctx;
  c.Action = aaWalkOff;
  // Side 0 walks off toward smaller x and side 1 toward larger x.
  c.PadX = p_.Side == 0 ? dcLess : dcMore;
  // Exactly at 10,000 the player heads for smaller z as above it.
  c.PadZ = pos_.Z < 10000 ? dcMore : dcLess;
}

void TPlayerThink::ActCrouchReturn() {
  TQXPlayer::TFrameContext& c = p_.Ctx;
  const uint8_t a = c.Action;
  if (p_.Airborne() || (a != aaNone && a != aaReturn && a != aaReturn2)) {
    return;
  }
  c.Extra = 0;
  const int32_t s = p_.GetSideX();
  const int32_t end = EndLineX(pos_.Z);
  int32_t x0 = 0;
  int32_t x1 = 0;
  int32_t z0 = 0;
  int32_t z1 = 0;
  // Each branch sets a box in side x and z. The far and near outfielders get thin z strips, the
  // back outfielder a strip just inside its end line, and other infielders the court from the end
  // line to 25200.
  if (p_.Member == kFarOutfielder) {
    x0 = 9000, x1 = 25200, z0 = 9900, z1 = 10100;
  } else if (p_.Member == kNearOutfielder) {
    x0 = 7400, x1 = 25200, z0 = 500, z1 = 700;
  } else if (p_.Member == kBackOutfielder) {
    x0 = end - 1800, x1 = end - 1400, z0 = kSideLineFar, z1 = kSideLineNear;
  } else if (r_.RecoveryCount > 0 && r_.RecoveryValue > 0) {
    // The box moves away from where the threat comes from.
    int32_t threat = -1;
    if (BallIs(TQXBallState::kHeld) && b_.HolderSide == p_.OtherSide) {
      threat = b_.HolderMember;
    } else if (PassFlies() && b_.ThrowerSide == p_.OtherSide) {
      threat = b_.ReceiverMember;
    } else if ((BallIs(TQXBallState::kStopped) || BallIs(TQXBallState::kLoose)) &&
               b_.ReachOwner[p_.Side] == p_.OtherSide) {
      threat = b_.ReachZone[p_.Side];
    }
    // The threat shifts or widens the recovering infielder's box. For threat 4 the box becomes x
    // 9700..23300, z 2100..2900; for threat 6 it becomes x 20100..22500, z 2900..8500.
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
    const uint8_t t = r_.MType;
    // RecoveryValue counts down only while the player stands, walks or dashes inside its own area.
    if ((t == mtStand || t == mtWalk || t == mtDash) && s > end && s < 25200 &&
        pos_.Z > kSideLineFar && pos_.Z < kSideLineNear) {
      StepTowardZero(r_.RecoveryValue, 1);
    }
  } else {
    x0 = end, x1 = 25200, z0 = kSideLineFar, z1 = kSideLineNear;
  }
  const bool outfield = p_.Infield == 0;
  // Outside the box in side x the player returns by screen pad. Infielders always dash;
  // outfielders dash only when more than 3200 outside. A z overshoot adds a walk on the z pad.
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
  if (pos_.Z < z0) {
    c.Action = aaReturn;
    c.PadZ = dcMore;
  } else if (pos_.Z > z1) {
    c.Action = aaReturn;
    c.PadZ = dcLess;
  }
  // LeftGround survives only for an outfielder still beyond x1; otherwise it is cleared.
  r_.LeftGround = (outfield && s > x1) ? r_.LeftGround : 0;
}

// Does nothing without a global; the only call site is compiled when DevDataMode is 1.
void TPlayerThink::PostRecoveryWatches(bool moved, int32_t kx, int32_t kz, int32_t kw,
                                       int32_t kd) const {
  TGlobal* g = env_.Glb;
  if (g == nullptr) {
    return;
  }
  g->WatchInt(WatchName("屈み戻りTeamNo:"), p_.Side);
  g->WatchInt(WatchName("屈み戻りPosNo:"), p_.Member);
  g->WatchInt(WatchName("屈み戻りBallSt:"), b_.State);
  g->WatchBool(WatchName("屈み戻り位置補正:"), moved);
  g->WatchInt(WatchName("屈み戻りKgX:"), kx);
  g->WatchInt(WatchName("屈み戻りKgZ:"), kz);
  g->WatchInt(WatchName("屈み戻りKgW:"), kw);
  g->WatchInt(WatchName("屈み戻りKgD:"), kd);
}

// An outfielder who threw the flying pass keeps its x pad.
void TPlayerThink::FollowBallX(int32_t t) {
  if (p_.Infield == 0 && IOwnPass()) {
    return;
  }
  p_.Ctx.PadX = PadDirectionToward(pos_.X, bp_.X, t, p_.Ctx.PadX);
}

void TPlayerThink::FollowBallZ(int32_t t) {
  // During a pass, an outfielder that did not throw it ignores the ball's z. It takes dcMore for a
  // far receiver, dcLess for a near one and dcNone otherwise.
  if (PassFlies() && p_.Infield == 0) {
    if (IOwnPass()) {
      return;
    }
    p_.Ctx.PadZ = b_.ReceiverMember == kFarOutfielder
                      ? dcMore
                      : (b_.ReceiverMember == kNearOutfielder ? dcLess : dcNone);
    return;
  }
  p_.Ctx.PadZ = PadDirectionToward(pos_.Z, bp_.Z, t, dcNone);
}

// The ball counts as near when within 1600 on both axes, lower than 3200, and the player stands or
// walks.
bool TPlayerThink::CatchNear() const {
  return Abs(bp_.X - pos_.X) <= 1600 && Abs(bp_.Z - pos_.Z) <= 1600 && bp_.Y < 3200 &&
         (r_.MType == mtStand || r_.MType == mtWalk);
}

// With the dash flag, standing starts a walk, walking turns into a dash or brake, and a dash goes
// on. Without it, a dash brakes and a stand starts a walk. A z pad only starts a walk from
// standing, and a continuing dash does not set moved.
void TPlayerThink::WalkOrDashByPad(bool& moved) {
  const TQXPlayer::TFrameContext& c = p_.Ctx;
  const uint8_t t = r_.MType;
  if (c.PadX == dcLess || c.PadX == dcMore) {
    if (c.Extra != 0) {
      if (t == mtStand) {
        p_.SetMType(mtWalk, false);
        moved = true;
      } else if (t == mtWalk) {
        p_.DashOrBrake(c.PadX);
        moved = true;
      } else if (t == mtDash) {
        p_.DashOrBrake(c.PadX);
      }
    } else if (t == mtDash) {
      p_.SetMType(mtBrake, false);
    } else if (t == mtStand) {
      p_.SetMType(mtWalk, false);
      moved = true;
    }
  }
  if ((c.PadZ == dcLess || c.PadZ == dcMore) && r_.MType == mtStand) {
    p_.SetMType(mtWalk, false);
    moved = true;
  }
}

// Each member gets its idle pad: far dcLess in z, near dcMore in z, and back toward its end in x,
// then follows the ball. A player on its feet stores the word and is forced back to standing when
// its facing changed or it was walking, and the true return skips the rest of CarryOutAction.
bool TPlayerThink::CarryOutIdle(int32_t dead, bool& moved) {
  TQXPlayer::TFrameContext& c = p_.Ctx;
  if (p_.Member == kFarOutfielder) {
    c.PadZ = dcLess;
    FollowBallX(dead);
  } else if (p_.Member == kNearOutfielder) {
    c.PadZ = dcMore;
    FollowBallX(dead);
  } else if (p_.Member == kBackOutfielder) {
    c.PadX = p_.Side == 0 ? dcLess : dcMore;
    FollowBallZ(dead);
  } else {
    FollowBallZ(dead);
    FollowBallX(dead);
  }
  if (OnFeetForWalk(r_.MType)) {
    StoreWord();
    const bool walking = r_.MType == mtWalk;
    if (p_.FacingFromDirCodes() || walking) {
      p_.SetMType(mtStand, true);
    }
    return true;
  }
  if (r_.MType == mtDash) {
    p_.SetMType(mtBrake, false);
  }
  // Otherwise moved is set, except for an outfielder busy with a pass or a recovering player.
  const bool pass_busy = p_.Infield == 0 && (IOwnPass() || PassToMe());
  moved = !pass_busy && !p_.IsRecovering();
  return false;
}

void TPlayerThink::CarryOutReturn(bool& moved) {
  TQXPlayer::TFrameContext& c = p_.Ctx;
  const uint8_t t = r_.MType;
  // An infielder who left the ground outside its area gives the ball up. An outfielder
  // walks back into its area holding it: giving it up there, where its own chase takes
  // it again at once, would drop and re-take the ball until the shot clock runs out.
  if (p_.HoldsBall() && p_.Infield != 0 && r_.LeftGround != 0) {
    if (t == mtStand || t == mtWalk) {
      p_.SetMType(mtType33, false);
    } else if (t == mtDash) {
      p_.SetMType(mtBrake, false);
    }
    return;
  }
  if (t == mtType33) {
    return;
  }
  // With no pads the player stands, and a z pad alone walks. A dash against its base facing
  // brakes. A dash flag dashes from standing or walking; any other x pad walks.
  if (c.PadX == dcNone) {
    if (c.PadZ == dcNone) {
      if (t != mtStand) {
        p_.SetMType(mtStand, false);
      }
    } else if (OnFeetForWalk(t)) {
      p_.SetMType(mtWalk, false);
      moved = true;
    }
  } else if (t == mtDash) {
    const bool against = (c.PadX == dcLess && pos_.BaseFacing == fxRight) ||
                         (c.PadX == dcMore && pos_.BaseFacing == fxLeft);
    if (against) {
      p_.SetMType(mtBrake, false);
    }
  } else if (c.Extra != 0) {
    if (t == mtStand || t == mtWalk) {
      p_.DashOrBrake(c.PadX);
      moved = true;
    }
  } else {
    if (t == mtStand || t == mtAwaitPass) {
      p_.SetMType(mtWalk, false);
    }
    moved = true;
  }
}

void TPlayerThink::CarryOutChase(uint8_t code, int32_t dead, bool& moved) {
  TQXPlayer::TFrameContext& c = p_.Ctx;
  // Once settled, a dash brakes, and otherwise the player stands and follows the ball. A meet-shot
  // sets MeetDelay to 8, and its later moves are gated by StepTowardZero on that delay.
  if (c.PadX == dcNone && c.PadZ == dcNone) {
    if (r_.MType == mtDash) {
      p_.SetMType(mtBrake, false);
    } else if (r_.MType != mtBrake) {
      p_.SetMType(mtStand, false);
      FollowBallZ(dead);
      FollowBallX(dead);
      moved = true;
      if (code == aaMeetShot) {
        r_.MeetDelay = 8;
      }
    }
  } else if (code != aaMeetShot || StepTowardZero(r_.MeetDelay, 1)) {
    WalkOrDashByPad(moved);
  }
  // A meet-shot with the ball near turns into a catch with its sound.
  if (code == aaMeetShot && CatchNear()) {
    p_.SetMType(mtCatch, false);
    p_.CatchSound();
  }
}

bool TPlayerThink::CarryOutFormation(int32_t dead, bool& moved) {
  TQXPlayer::TFrameContext& c = p_.Ctx;
  // Settled on both axes, the player faces by the stored pads and stands, or awaits the pass when
  // it is the receiver; the true return skips the rest of CarryOutAction.
  if (c.PadX == dcNone && c.PadZ == dcNone) {
    FollowBallZ(dead);
    FollowBallX(dead);
    StoreWord();
    p_.FaceByPad(false, false);
    p_.SetMType(p_.IsReceiver() ? mtAwaitPass : mtStand, false);
    return true;
  }
  const uint8_t t = r_.MType;
  if (c.Extra != 0 && (c.PadX == dcLess || c.PadX == dcMore)) {
    if (t == mtStand || t == mtWalk || t == mtAwaitPass) {
      p_.DashOrBrake(c.PadX);
      moved = true;
    } else if (t == mtDash) {
      p_.DashOrBrake(c.PadX);
    }
  } else {
    // Without a dash, a player more than 1600 from the ball in x turns toward it and walks.
    if (Abs(bp_.X - pos_.X) > 1600) {
      p_.SetFacingX(bp_.X > pos_.X ? fxRight : fxLeft);
    }
    if (t == mtStand || t == mtDash || t == mtAwaitPass) {
      p_.SetMType(mtWalk, false);
    }
  }
  return false;
}

void TPlayerThink::CarryOutCpuThrow(bool& moved) {
  // The throw run is gated by StepTowardZero on ActWait; only infielders start a dash from
  // standing or walking.
  if (StepTowardZero(r_.ActWait, 1)) {
    if (p_.Infield != 0 && (r_.MType == mtStand || r_.MType == mtWalk)) {
      p_.DashOrBrake(p_.Ctx.PadX);
      moved = true;
    } else if (r_.MType == mtDash) {
      p_.DashOrBrake(p_.Ctx.PadX);
    }
  }
}

// A dash goes on toward the pad. Otherwise a player not airborne and able to act is faced toward
// the pad x and forced into a dash.
void TPlayerThink::CarryOutWalkOff(bool& moved) {
  if (r_.MType == mtDash) {
    p_.DashOrBrake(p_.Ctx.PadX);
  } else if ((r_.MFlags & (mfAirborne | mfCannotAct)) == 0) {
    p_.SetFacingX(p_.Ctx.PadX == dcMore ? fxRight : fxLeft);
    p_.SetMType(mtDash, true);
    moved = true;
  }
}

void TPlayerThink::CarryOutAction() {
  // Nothing here runs while a fixed action flag is set.
  if (r_.MFlags & mfAction) {
    return;
  }
  const int32_t dead = DeadZone();
  const uint8_t code = static_cast<uint8_t>(p_.Ctx.Action & 0x7F);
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
      p_.BeginJump(true);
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
  // A dash whose base facing no longer matches the x facing brakes.
  if (r_.MType == mtDash && pos_.BaseFacing != pos_.FacingX) {
    p_.SetMType(mtBrake, false);
  }
  StoreWord();
  if (moved) {
    const bool idle = code == aaNone;
    // After a move, the player turns by its pad; idle codes pass true for both arguments. A turn
    // restarts the current motion when the motion carries the restart-on-turn flag.
    if (p_.FaceByPad(idle, idle) && (r_.MFlags & mfRestartOnTurn) != 0) {
      p_.SetMType(r_.MType, true);
    }
  }
}

}  // namespace qx
