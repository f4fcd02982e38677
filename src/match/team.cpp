// Team control: the controlled member and its hand-over, the formation centre
// and timers, the per-frame step of the side, and the side's queries.
#include "match/team.h"

#include <cstring>

#include "data/glb_const.h"
#include "data/int_math.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/court.h"
#include "match/match_env.h"
#include "match/player.h"
#include "sound_input/di_vek.h"

namespace qx {

namespace {

// StepTowardZero moves the value one step toward zero; callers treat a true result as the timer
// having run out and reload it at once.
bool CountDown(int32_t& v) {
  return StepTowardZero(v, 1);
}

}  // namespace

// side must be 0 or 1, since OtherSide is 1 - side. Rec() reaches the record in the shared block,
// so only Controlled is reset here; Init clears the rest.
TQXTeam::TQXTeam(TAllObTx& block, int side, TMatchEnv& env)
    : Side(static_cast<uint8_t>(side)),
      OtherSide(static_cast<uint8_t>(1 - side)),
      block_(block),
      env_(env) {
  Rec().Controlled = 0;
}

// The pad can be null; every caller here checks before reading it.
TDIVEK* TQXTeam::Input() const {
  return env_.Pads[Side];
}
TQXPlayer& TQXTeam::Player(int m) const {
  return block_.AllObj->Player(Side, m);
}
TQXPlayer& TQXTeam::Enemy(int m) const {
  return block_.AllObj->Player(OtherSide, m);
}
TBallObj& TQXTeam::Ball() const {
  return block_.AllObj->Ball();
}

// Clearing the whole record also zeroes the timers and grids; the rebuild request makes the first
// Update in play build a formation.
void TQXTeam::Init() {
  std::memset(static_cast<void*>(&Rec()), 0, sizeof(TQXTeamRec));
  Rec().RebuildReq = 1;
}

void TQXTeam::PlaceHeldBalls() {
  for (int m = 0; m < kSideMembers; ++m) {
    if (Player(m).Active) {
      Player(m).PlaceHeldBall(0, 0);
    }
  }
}

void TQXTeam::UpdateHitBoxes() {
  for (int m = 0; m < kSideMembers; ++m) {
    if (Player(m).Active) {
      Player(m).UpdateHitBox();
    }
  }
}

// Raw copy of the record to its snapshot slot; RestoreState copies it back unchanged, and the
// jitter range is checked by CheckSnapshotRanges, not here.
void TQXTeam::SaveState() {
  std::memcpy(&block_.Snapshot.TeamRecs[Side], &Rec(), sizeof(TQXTeamRec));
}

void TQXTeam::RestoreState() {
  std::memcpy(&Rec(), &block_.Snapshot.TeamRecs[Side], sizeof(TQXTeamRec));
}

// An out-of-range controlled index is hashed as member 0 so Player() is never given a bad index.
// Five values are folded in turn (index, its motion type, ball state, X, Z); e.g. from h = 1 with
// c = 2 the first step gives 1 * 137 + 2 = 139. Unsigned overflow wraps.
void TQXTeam::Checksum(uint32_t& h) const {
  const int32_t c =
      Rec().Controlled < 0 || Rec().Controlled > kBackOutfielder ? 0 : Rec().Controlled;
  const TQXPlayer& p = Player(c);
  const uint32_t values[5] = {static_cast<uint32_t>(c), p.Rec->MType, block_.BallRec.State,
                              static_cast<uint32_t>(p.Pos->X), static_cast<uint32_t>(p.Pos->Z)};
  for (const uint32_t v : values) {
    h = h * 137u + v;
  }
}

// A side is beaten only when every infielder is out with no revives left; one out infielder still
// holding a revive keeps the side alive.
bool TQXTeam::IsBeaten() const {
  for (int m = 0; m < kInfielders; ++m) {
    if (Player(m).Rec->Out == 0 || Player(m).Rec->Revives != 0) {
      return false;
    }
  }
  return true;
}

// Counts only Out == 0, ignoring revives, unlike CountOut and IsBeaten.
bool TQXTeam::IsLastMan() const {
  int standing = 0;
  for (int m = 0; m < kInfielders; ++m) {
    standing += Player(m).Rec->Out == 0 ? 1 : 0;
  }
  return standing == 1;
}

// Counts infielders that are out and have no revives pending.
int32_t TQXTeam::CountOut() const {
  int32_t n = 0;
  for (int m = 0; m < kInfielders; ++m) {
    n += (Player(m).Rec->Out != 0 && Player(m).Rec->Revives == 0) ? 1 : 0;
  }
  return n;
}

int32_t TQXTeam::CountEnemyOut() const {
  return block_.AllObj->Team(OtherSide).CountOut();
}

// Inactive members are skipped, so a side with no active member counts as off court.
bool TQXTeam::AllOffCourt() const {
  for (int m = 0; m <= kBackOutfielder; ++m) {
    const TQXPlayer& p = Player(m);
    if (p.Active && !OffCourt(p.Pos->X)) {
      return false;
    }
  }
  return true;
}

// Side 1 is CPU under both CPU settings; side 0 only under mcBothCpu.
bool TQXTeam::IsCpu() const {
  const uint8_t c = env_.SceneData->Settings.Control;
  return c == mcBothCpu || (c == mcSide1Cpu && Side == 1);
}

// -1 leaves control unchanged; an index outside 0..kBackOutfielder or a player that cannot act
// falls back to the infielder nearest the ball.
void TQXTeam::SetControlled(int32_t m) {
  if (m == -1) {
    return;
  }
  if (m >= 0 && m <= kBackOutfielder && Player(m).CanAct()) {
    Rec().Controlled = m;
  } else {
    PickControlled(true);
  }
}

// Distances of all members are refreshed first because the pick reads DistBall. Infielders with
// DistBall -1 are skipped, and the strict < keeps the lower index on a tie. With no candidate the
// result is -1, and with set true Controlled becomes -1. The old controller's mark is cleared
// before the change.
int32_t TQXTeam::PickControlled(bool set) {
  for (int m = 0; m < kSideMembers; ++m) {
    Player(m).UpdateDistances();
  }
  int32_t pick = -1;
  int32_t best = 0;
  for (int m = 0; m < kInfielders; ++m) {
    const int32_t d = Player(m).Rec->DistBall;
    if (d != -1 && (pick == -1 || d < best)) {
      pick = m;
      best = d;
    }
  }
  if (set) {
    // The mark exists only for infielders; an outfielder or nobody in control has none.
    const int32_t old = Rec().Controlled;
    if (old >= 0 && old <= kLastInfielder) {
      Rec().CtrlMark[old] = 0;
    }
    Rec().Controlled = pick;
  }
  return pick;
}

// For an outfield thrower the first receiver is row 1's first place and the second is the first
// filled place of row 2 (-1 if none); a second-receiver call then does nothing. Otherwise the pick
// is the available infielder nearest the landing point, skipping the ball's current receiver,
// exclude and, for the second receiver, the first receiver and the controlled member.
void TQXTeam::PickReceiver(int32_t exclude, int32_t thrower, bool second) {
  TQXTeamRec& r = Rec();
  if (thrower > kLastInfielder) {
    if (second) {
      return;
    }
    r.Receiver = r.Grid[1][0];
    r.Receiver2 = -1;
    for (int i = 0; i < 4; ++i) {
      if (r.Grid[2][i] != -1) {
        r.Receiver2 = r.Grid[2][i];
        break;
      }
    }
    return;
  }
  for (int m = 0; m < kSideMembers; ++m) {
    Player(m).UpdateDistances();
  }
  const int32_t current = block_.BallRec.ReceiverMember;
  int32_t pick = -1;
  int32_t best = 0;
  for (int m = 0; m < kInfielders; ++m) {
    const TQXPlayer& p = Player(m);
    if (p.Rec->DistBall == -1 || m == current || m == exclude || !p.IsAvailable(true)) {
      continue;
    }
    if (second && (m == r.Receiver || m == r.Controlled)) {
      continue;
    }
    if (pick == -1 || p.Rec->DistLanding < best) {
      pick = m;
      best = p.Rec->DistLanding;
    }
  }
  if (second) {
    r.Receiver2 = pick;
  } else {
    r.Receiver = pick;
  }
}

// With the index set it is stepped back by back; unset, the far outfielder takes the last place,
// the back outfielder the place nearest it in Z, and anyone else place 0. E.g. count 3, index 0,
// back 1 gives -1, clamped to 0.
int32_t TQXTeam::TargetPlace(int32_t member, int32_t back) const {
  const TQXTeamRec& r = Rec();
  const int32_t count = ClampInt(r.RowCount[0], 0, 4);
  if (count == 0) {
    return -1;
  }
  int32_t t = block_.BallRec.OutfieldTarget;
  if (t >= 0) {
    t -= back;
  } else if (member == kFarOutfielder) {
    t = count - 1;
  } else if (member == kBackOutfielder) {
    // E.g. z = 5000 with row-0 members at Z 4000 and 5600 gives distances 1000 and 600, so place 1
    // is chosen; a tie keeps the earlier place.
    const int32_t z = Player(member).Pos->Z;
    int32_t best = -1;
    t = 0;
    for (int i = 0; i < count; ++i) {
      const int32_t m = r.Grid[0][i];
      if (m < 0 || m >= kSideMembers) {
        continue;
      }
      const int32_t d = Player(m).Pos->Z > z ? Player(m).Pos->Z - z : z - Player(m).Pos->Z;
      if (best == -1 || d < best) {
        best = d;
        t = i;
      }
    }
  } else {
    t = 0;
  }
  // Stepping past the first place, or an index from an older grid, stays inside row 0.
  return ClampInt(t, 0, count - 1);
}

// Any t outside 0..3, including -1, and an empty place both give member 0.
int32_t TQXTeam::MemberAtFront(int32_t t) const {
  if (t < 0 || t > 3) {
    return 0;
  }
  const int32_t m = Rec().Grid[0][t];
  return m >= 0 ? m : 0;
}

int32_t TQXTeam::PeekTarget(int32_t member) const {
  return MemberAtFront(TargetPlace(member, 0));
}

// The step back happens only when an index is already set and the direction toward the own end is
// pressed (left for side 0, right for side 1). The index is written only while aiming and when row
// 0 has a place.
int32_t TQXTeam::PickTarget(int32_t member) {
  // Only an outfielder that has caught the ball aims through the index; an infielder asking
  // (the dodge judgement) reads the place without moving it.
  const bool aiming = member >= kFarOutfielder && member <= kBackOutfielder;
  const TDIVEK* pad = Input();
  const bool step_back = aiming && block_.BallRec.OutfieldTarget >= 0 && pad != nullptr &&
                         pad->DirPressed(Side == 0 ? TPadDir::kLeft : TPadDir::kRight);
  const int32_t t = TargetPlace(member, step_back ? 1 : 0);
  if (aiming && t >= 0) {
    block_.BallRec.OutfieldTarget = t;
  }
  return MemberAtFront(t);
}

// The side may go for the ball when it is stopped, loose or held by the opposing side.
bool TQXTeam::BallFreeForSide() const {
  const TQXBallRec& b = block_.BallRec;
  return b.State == static_cast<uint8_t>(TQXBallState::kStopped) ||
         b.State == static_cast<uint8_t>(TQXBallState::kLoose) ||
         (b.State == static_cast<uint8_t>(TQXBallState::kHeld) && b.HolderSide == OtherSide);
}

// An invalid or helpless controller is replaced first, so the pass check below compares with a
// valid index.
void TQXTeam::ControlUpkeep() {
  TQXTeamRec& r = Rec();
  if (r.Controlled < 0 || r.Controlled > kBackOutfielder || !Player(r.Controlled).CanAct()) {
    PickControlled(true);
  }
  const TQXBallRec& b = block_.BallRec;
  // Only a pass from the controlled member to an own infielder can hand control to its receiver.
  if (b.State != static_cast<uint8_t>(TQXBallState::kPass) || b.ReceiverSide != Side ||
      b.ReceiverMember < 0 || b.ReceiverMember > kLastInfielder || b.ThrowerSide != Side ||
      b.ThrowerMember != r.Controlled || r.Controlled < 0) {
    return;
  }
  TQXPlayer& receiver = Player(b.ReceiverMember);
  const TQXConstBlock& k = *env_.Const;
  const int32_t limit = receiver.Rec->LightJump
                            ? k.QXPASS.PACAJPTIME
                            : PassCatchJumpTime(k, env_.SceneData->Options[0].Gravity);
  // Inside the catch-jump window control stays put: with limit 20, a countdown of 15 returns here,
  // while 0 or 25 lets a held direction move control to the receiver.
  if (b.PassCountdown <= limit && b.PassCountdown != 0) {
    return;
  }
  const TDIVEK* pad = Input();
  if (receiver.IsAvailable(true) && pad != nullptr && pad->AnyDirPressed(0)) {
    SetControlled(b.ReceiverMember);
  }
}

// CPU sides never hand control over by waiting.
void TQXTeam::HandOverCount() {
  if (IsCpu()) {
    return;
  }
  TQXTeamRec& r = Rec();
  if (!BallFreeForSide() || r.Controlled < 0 || r.Controlled > kBackOutfielder) {
    // Nobody in control has nobody to hand over from.
    r.HandOverCount = 0;
    return;
  }
  const TQXPlayer& c = Player(r.Controlled);
  const uint8_t t = c.Rec->MType;
  const TDIVEK* pad = Input();
  bool steering = false;
  // Steering means some direction is held but not the one away from the ball; holding away from
  // the ball, or nothing, still counts toward the hand-over.
  if (pad != nullptr && pad->AnyDirDown()) {
    const bool ball_right = c.Pos->X < block_.PosAt(kBallPosIndex).X;
    steering = !pad->DirDown(ball_right ? TPadDir::kLeft : TPadDir::kRight);
  }
  if ((t == mtStand || t == mtWalk || t == mtDash) && !steering) {
    r.HandOverCount += 1;
  } else {
    r.HandOverCount = 0;
  }
  // E.g. with MOVCTRLTIME 30, the 31st consecutive idle frame passes control to the infielder
  // nearest the ball and restarts the count.
  if (r.HandOverCount > env_.Const->QXNAIYA.MOVCTRLTIME) {
    PickControlled(true);
    r.HandOverCount = 0;
  }
}

// Runs only on the frame the timer runs out, and the period is quartered while the opposing side
// is down to its last standing infielder.
void TQXTeam::CentreStep() {
  TQXTeamRec& r = Rec();
  if (!CountDown(r.CentreTimer)) {
    return;
  }
  const TQXConstBlock& k = *env_.Const;
  TQXTeam& other = block_.AllObj->Team(OtherSide);
  r.CentreTimer = other.IsLastMan() ? k.QXGAIYA.OPOSITV / 4 : k.QXGAIYA.OPOSITV;
  const TQXBallRec& b = block_.BallRec;
  if (b.State != static_cast<uint8_t>(TQXBallState::kHeld)) {
    return;
  }
  bool use_default = b.HolderSide != Side;
  if (!use_default) {
    // The argument to IsAvailable is true unless this side is down to its last standing infielder.
    const bool idle_only = !IsLastMan();
    int32_t xs[kInfielders];
    int32_t zs[kInfielders];
    int n = 0;
    for (int m = 0; m < kInfielders; ++m) {
      const TQXPlayer& e = Enemy(m);
      if (e.IsAvailable(idle_only)) {
        xs[n] = e.GetSideX();
        zs[n] = e.Pos->Z;
        ++n;
      }
    }
    auto mid = [](int32_t a, int32_t c) { return (a + c) / 2; };
    if (n == 0) {
      r.CentreSet = 0;
      use_default = true;
    } else {
      int32_t cx = xs[0];
      int32_t cz = zs[0];
      if (n == 2) {
        cx = mid(xs[0], xs[1]);
        cz = mid(zs[0], zs[1]);
      } else if (n >= 3) {
        int32_t sx = 0;
        int32_t sz = 0;
        for (int i = 0; i < n; ++i) {
          sx += mid(xs[i], xs[(i + 1) % n]);
          sz += mid(zs[i], zs[(i + 1) % n]);
        }
        cx = sx / n;
        cz = sz / n;
      }
      r.CentreSet = 1;
      r.CentreX = cx;
      r.CentreZ = cz;
    }
  }
  // When the other side holds the ball, or no enemy qualifies, a fixed centre is used.
  if (use_default) {
    r.CentreSet = 1;
    r.CentreX = 11600;
    r.CentreX2 = 11600;
    r.CentreZ = 5600;
  }
  // CentreX2 copies CentreX after the upper clamp but before the lower one, so 30000 gives 25200
  // for both while 8000 gives CentreX 9000 and CentreX2 8000. Side 0 then mirrors both across the
  // court length.
  r.CentreX = r.CentreX < 25200 ? r.CentreX : 25200;
  r.CentreX2 = r.CentreX;
  r.CentreX = r.CentreX > 9000 ? r.CentreX : 9000;
  r.CentreX2 = r.CentreX2 > 7400 ? r.CentreX2 : 7400;
  if (Side == 0) {
    r.CentreX = kCourtLength - r.CentreX;
    r.CentreX2 = kCourtLength - r.CentreX2;
  }
}

// A free or flying ball keeps the timer loaded. An own infielder holder counts down only while
// standing, then requests a rebuild. An own outfield holder builds the offence directly on expiry.
// An enemy holder triggers a rebuild on expiry. A shot or pass by this side rebuilds the offence
// every frame.
void TQXTeam::FormationTimer(bool& offence_built) {
  TQXTeamRec& r = Rec();
  const TQXConstBlock& k = *env_.Const;
  const TQXBallRec& b = block_.BallRec;
  switch (static_cast<TQXBallState>(b.State)) {
    case TQXBallState::kStopped:
    case TQXBallState::kLoose:
      r.FormTimer = k.QXNAIYA.POSITV;
      break;
    case TQXBallState::kHeld:
      if (b.HolderSide == Side && b.HolderMember >= 0 && b.HolderMember <= kLastInfielder) {
        if (Player(b.HolderMember).Rec->MType != mtStand) {
          r.FormTimer = k.QXFORMATION.OFIPOSITV;
        } else if (CountDown(r.FormTimer)) {
          r.RebuildReq = 1;
          r.FormTimer = k.QXFORMATION.OFIPOSITV;
        }
      } else if (b.HolderSide == Side) {
        // An outfield holder's offence is built on the spot when the timer runs out, not
        // through the rebuild request.
        if (CountDown(r.FormTimer)) {
          r.FormTimer = k.QXNAIYA.POSITV;
          BuildOffence(false);
          offence_built = true;
        }
      } else if (CountDown(r.FormTimer)) {
        r.FormTimer = k.QXNAIYA.POSITV;
        r.RebuildReq = 1;
      }
      break;
    case TQXBallState::kShot:
    case TQXBallState::kPass:
      r.FormTimer = k.QXNAIYA.POSITV;
      if (b.ThrowerSide == Side) {
        BuildOffence(false);
        offence_built = true;
      }
      break;
  }
}

// Control is settled before the hand-over count and timers, and the formation is built before the
// players step, so they read this frame's grid and controller.
void TQXTeam::Update() {
  TQXTeamRec& r = Rec();
  if (block_.BallRec.Phase >= mpPlay) {
    r.FormKind = fkOffence;
    ControlUpkeep();
    HandOverCount();
    CentreStep();
    const TQXBallRec& b = block_.BallRec;
    const bool ours =
        (b.State == static_cast<uint8_t>(TQXBallState::kHeld) && b.HolderSide == Side) ||
        (b.State == static_cast<uint8_t>(TQXBallState::kPass) && b.ReceiverSide == Side);
    if (ours) {
      // Possession time counts up and stops at 300.
      r.PossessionTime = r.PossessionTime < 300 ? r.PossessionTime + 1 : 300;
    } else {
      r.PossessionTime = 0;
    }
    bool offence_built = false;
    FormationTimer(offence_built);
    // Rebuilt stays 1 for the single frame a requested rebuild runs; offence_built stops a second
    // build in the frame FormationTimer already built one.
    r.Rebuilt = 0;
    if (r.RebuildReq) {
      r.Rebuilt = 1;
      r.RebuildReq = 0;
      if (!offence_built) {
        const TQXBallRec& ball = block_.BallRec;
        if (ball.State == static_cast<uint8_t>(TQXBallState::kHeld) && ball.HolderSide == Side &&
            ball.HolderMember >= 0 && ball.HolderMember <= kLastInfielder) {
          BuildHolderOffence();
        } else {
          BuildDefence();
        }
      }
    }
    for (int m = 0; m < kSideMembers; ++m) {
      if (Player(m).Active) {
        Player(m).Update();
      }
    }
  }
  // Runs in every phase: the debug count takes the highest infielders out, e.g. 1 forces only
  // member kLastInfielder to mtOut, and 0 forces nobody.
  const int32_t dead = Side == 0 ? env_.Const->QXDBG.T1DEAD : env_.Const->QXDBG.T2DEAD;
  for (int m = 0; m < kInfielders; ++m) {
    if (m > kLastInfielder - dead && Player(m).Rec->Out == 0) {
      Player(m).SetMType(mtOut, false);
    }
  }
}

}  // namespace qx
