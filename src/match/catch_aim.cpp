// The players' ball handling that decides where the ball goes: catching,
// the shot target, the first pass receiver and its defender, the 8-way
// direction and the facing operations the catch test reads.
#include <cmath>
#include <cstdlib>

#include "data/glb_const.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/ball.h"
#include "match/ball_math.h"
#include "match/match_env.h"
#include "match/match_math.h"
#include "match/player.h"
#include "match/team.h"
#include "sound_input/di_vek.h"

namespace qx {

using namespace ballmath;

namespace {

constexpr int32_t kPlayerCatchSound = 11;  // player sound of a catch

// True when v equals one of the codes; an empty list gives false.
bool InRange(int v, std::initializer_list<int> codes) {
  for (int c : codes) {
    if (v == c) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Dir8 is rederived only when the base call reports a facing change, so an unchanged facing keeps
// a pad-chosen Dir8.
bool TQXBall::FacingFromDirCodes(TQXPlayer& p) {
  const bool changed = TBallObj::FacingFromDirCodes(p);
  if (changed) {
    SetDir8FromFacing(p);
  }
  return changed;
}

bool TQXBall::SetFacingX(TQXPlayer& p, uint8_t dir) {
  const bool changed = TBallObj::SetFacingX(p, dir);
  if (changed) {
    SetDir8FromFacing(p);
  }
  return changed;
}

void TQXBall::SetDir8FromFacing(TQXPlayer& p) {
  const TZahyou& f = *p.Pos;
  SetDir8(p, f.FacingX == fxLeft, f.FacingX == fxRight, f.FacingZ == fzNear, f.FacingZ == fzFar);
}

// With both depth flags false, an infielder gets 6 or 2, or keeps its old code when it faces
// neither way.
void TQXBall::SetDir8FromFacingX(TQXPlayer& p) {
  // The back outfielder's code depends on its depth facing only, which is not
  // consulted here: it keeps the code it has.
  if (p.Member == kBackOutfielder) {
    return;
  }
  SetDir8(p, p.Pos->FacingX == fxLeft, p.Pos->FacingX == fxRight, false, false);
}

// Infielder codes run round the compass: far 0, right 2, near 4, left 6, with diagonals between,
// so left then near turns 6 into 5. Without an x flag the old value is the base, so -1 stays -1
// unless a depth flag gives 0 or 4.
void TQXBall::SetDir8(TQXPlayer& p, bool x0, bool x1, bool z0, bool z2) {
  int32_t& v = p.Rec->Dir8;
  if (p.Member <= kLastInfielder) {
    if (x0) {
      v = 6;
    } else if (x1) {
      v = 2;
    }
    if (z2) {
      v = v == 2 ? 1 : (v == 6 ? 7 : 0);
    } else if (z0) {
      v = v == 2 ? 3 : (v == 6 ? 5 : 4);
    }
  } else if (p.Member == kFarOutfielder) {
    if (x0) {
      v = 5;
    } else if (x1) {
      v = 3;
    }
  } else if (p.Member == kNearOutfielder) {
    if (x0) {
      v = 7;
    } else if (x1) {
      v = 1;
    }
  } else {
    // The back outfielder looks across the court unless a depth flag turns it.
    if (p.Side == 0) {
      v = z2 ? 7 : (z0 ? 5 : 6);
    } else {
      v = z2 ? 1 : (z0 ? 3 : 2);
    }
  }
}

// Sets Dir8 to the pad's direction when it lies in the member's own sector, or else to the
// direction of the new facing. Returns whether either facing component changed.
bool TQXBall::FaceByPad(TQXPlayer& p, bool by_pad, bool turn_only) {
  TQXPlayerRec& r = *p.Rec;
  const uint8_t fx = p.Pos->FacingX;
  const uint8_t fz = p.Pos->FacingZ;
  // Cleared first so that a direction SetDir8 leaves untouched stays -1 and falls through to the
  // facing-based code at the end.
  r.Dir8 = -1;
  const uint8_t px = PadXCode(p, by_pad);
  const uint8_t pz = PadZCode(p, by_pad);
  SetDir8(p, px == dcLess, px == dcMore, pz == dcLess, pz == dcMore);
  const int v = r.Dir8;
  bool own = true;
  // Outfielders accept only codes in their own sector, e.g. a near outfielder's 7, 0 or 1;
  // infielders accept any code.
  if (p.Member == kFarOutfielder) {
    own = InRange(v, {3, 4, 5});
  } else if (p.Member == kNearOutfielder) {
    own = InRange(v, {7, 0, 1});
  } else if (p.Member == kBackOutfielder) {
    own = p.Side == 0 ? InRange(v, {5, 6, 7, 0}) : InRange(v, {1, 2, 3, 4});
  }
  if (!own) {
    r.Dir8 = -1;
  }
  // Side outfielders keep facing the court in depth; the back outfielder keeps
  // facing it along x.
  const bool keep_z = by_pad && (p.Member == kFarOutfielder || p.Member == kNearOutfielder);
  const bool keep_x = by_pad && p.Member == kBackOutfielder;
  if (!keep_x) {
    if (px == dcLess) {
      p.Pos->SetFacingX(fxLeft);
    } else if (px == dcMore) {
      p.Pos->SetFacingX(fxRight);
    }
  }
  // Turning on the spot keeps the depth facing unless a depth direction is given.
  if (!keep_z && (!turn_only || pz != dcNone)) {
    p.Pos->SetFacingZ(pz);
  }
  if (r.Dir8 == -1) {
    SetDir8FromFacing(p);
  }
  return fx != p.Pos->FacingX || fz != p.Pos->FacingZ;
}

void TQXBall::CatchBall(TQXPlayer& p, bool face, bool quiet) {
  TQXBallRec& b = all_ob_tx_.BallRec;
  TBallCore& core = Core();
  const TQXBallState st = core.State();
  // 1. Counters.
  if (st == TQXBallState::kShot) {
    if (p.Side == b.AimSide) {
      if (TQXMatchResult* m = MatchResult(p.Side)) {
        m->Catches += 1;
      }
    }
  } else if (st == TQXBallState::kPass) {
    if (b.ReceiverSide == p.OtherSide) {
      if (TQXMatchResult* m = MatchResult(p.Side)) {
        m->Intercepts += 1;
      }
      if (TQXMatchResult* m = MatchResult(p.OtherSide)) {
        m->Intercepted += 1;
      }
    } else if (b.ReceiverSide == p.Side) {
      Inc(b.PassCount);
    }
  } else {
    b.PassCount = 0;
  }
  // 2.
  p.Rec->RecoveryCount = 0;
  p.Rec->JumpedFromAction = 0;
  p.Rec->PadSide = dcNone;
  // 3. Turn toward where the ball came from.
  if (face) {
    DirCodesFromFacing(p);
    // The catcher turns against the ball's motion: x always gets a code, depth only when it
    // dominates, with ties going to x. E.g. DX 300, DZ -500 gives PadX dcLess and PadZ dcMore.
    const int32_t dx = Pos->DX, dz = Pos->DZ;
    p.Rec->PadX = dx > 0 ? dcLess : dcMore;
    if (Abs(dx) >= Abs(dz)) {
      p.Rec->PadZ = dcNone;
    } else {
      p.Rec->PadZ = dz > 0 ? dcLess : dcMore;
    }
    FacingFromDirCodes(p);
  }
  // 4.
  if (p.Airborne()) {
    p.SetMType(mtJump, false);
  }
  if (!quiet) {
    PlayPlayerSound(p, kPlayerCatchSound);
  }
  // 5.
  p.OwnTeam().SetControlled(p.Member);
  core.SetPossession(p.Side, false);
  core.StopBallSound();
  core.SetHolder(p.Side, p.Member);
  // 6.
  b.AimSide = b.AimMember = -1;
  b.ReceiverSide = b.ReceiverMember = -1;
  b.OutfieldTarget = -1;
  // Set here because ChooseTarget only recomputes Dir8 when it is -1.
  SetDir8FromFacingX(p);
  AimAfterCatch(p);
  // 7. The target.
  TQXTeam& other = p.OtherTeam();
  if (!other.IsBeaten()) {
    // The narrow search goes first; in the fallback, any admits every eligible opponent for all
    // but the back outfielder.
    int t = ChooseTarget(p, false);
    if (t == -1) {
      t = ChooseTarget(p, true);
    }
    if (t != -1) {
      // The opponent in the line of fire takes their control. Without one the
      // control stays, so that a computer side can aim at that player.
      other.Rec().Controlled = t;
      b.AimSide = p.OtherSide;
      b.AimMember = t;
    } else if (p.IsCpuSide()) {
      b.AimSide = p.OtherSide;
      b.AimMember = other.Rec().Controlled;
    } else {
      b.AimSide = -1;
      b.AimMember = -1;
    }
  }
}

void TQXBall::AimAtTarget(TQXPlayer& p, bool any) {
  TQXBallRec& b = all_ob_tx_.BallRec;
  b.AimSide = p.OtherSide;
  b.AimMember = ChooseTarget(p, any);
}

// Returns the nearest eligible opponent infielder of class A, else of class B, else -1. Class B
// holds the two codes beside the catcher's diagonal facing, and is empty unless it faces near or
// far. Class A is Dir8 or the code below it, or everyone when any is set. For the back outfielder
// it is class B, widened by two codes while BackPush is set.
int TQXBall::ChooseTarget(TQXPlayer& p, bool any) {
  TQXPlayerRec& r = *p.Rec;
  const TZahyou& me = *p.Pos;
  if (r.Dir8 == -1) {
    SetDir8FromFacing(p);
  }
  const int v = r.Dir8;
  // Airborne players that cannot act are skipped only above this height.
  const int32_t fly_max = Sat(static_cast<int64_t>(K().QXSHOOT.FLYTAGY) * 100);
  int best_a = -1, best_b = -1;
  long double dist_a = 0, dist_b = 0;
  for (int m = 0; m < kInfielders; ++m) {
    const TQXPlayer& e = p.OtherTeam().Player(m);
    const TQXPlayerRec& er = *e.Rec;
    if (e.Active == 0 || er.Out != 0 || (er.MFlags & mfOutOfPlay) != 0) {
      continue;
    }
    const bool blocked = (er.MFlags & mfAirborne) != 0 && (er.MFlags & mfCannotAct) != 0;
    if (blocked && e.Pos->Y > fly_max) {
      continue;
    }
    const int64_t dx = static_cast<int64_t>(e.Pos->X) - me.X;
    const int64_t dz = static_cast<int64_t>(e.Pos->Z) - me.Z;
    const long double dist = Hypot(static_cast<long double>(dx), static_cast<long double>(dz));
    const int c = DirectionCode8(dx, dz);
    bool class_b = false;
    if (me.FacingZ == fzFar) {
      class_b = me.FacingX == fxRight ? InRange(c, {1, 7}) : InRange(c, {6, 0});
    } else if (me.FacingZ == fzNear) {
      class_b = me.FacingX == fxRight ? InRange(c, {2, 4}) : InRange(c, {3, 5});
    }
    bool class_a;
    if (p.Member == kBackOutfielder) {
      class_a = r.BackPush != 0
                    ? (class_b || (p.Side == 1 ? InRange(c, {5, 6}) : InRange(c, {1, 2})))
                    : class_b;
    } else {
      class_a = any || (v >= 0 && (c == v || c == Mod8(v - 1)));
    }
    // Distances are Euclidean over x and z; the strict comparison keeps the lowest member on ties.
    if (class_a && (best_a == -1 || dist < dist_a)) {
      best_a = m;
      dist_a = dist;
    }
    if (class_b && (best_b == -1 || dist < dist_b)) {
      best_b = m;
      dist_b = dist;
    }
  }
  return best_a != -1 ? best_a : best_b;
}

// Picks the pass receiver from the catcher's role and facing, stores it with the control marks,
// then picks its defender; e is fxRight for side 1 and fxLeft otherwise.
void TQXBall::AimAfterCatch(TQXPlayer& p) {
  TQXBallRec& b = all_ob_tx_.BallRec;
  TQXTeam& own = p.OwnTeam();
  const TZahyou& me = *p.Pos;
  const uint8_t e = p.Side == 1 ? fxRight : fxLeft;
  int result;
  if (p.Member == kFarOutfielder || p.Member == kNearOutfielder) {
    // The depth toward the other side outfielder.
    const uint8_t side_z = p.Member == kFarOutfielder ? fzNear : fzFar;
    // A side outfielder facing the other's depth passes to it. One facing along e lets PickTarget
    // choose; any other facing goes to the back outfielder.
    if (p.Rec->PadSide == dcNone) {
      if (me.FacingZ == side_z) {
        result = p.Member == kFarOutfielder ? kNearOutfielder : kFarOutfielder;
      } else if (me.FacingX == e) {
        result = own.PickTarget(p.Member);
      } else {
        result = kBackOutfielder;
      }
    } else {
      const uint8_t ahead_z = e == fxRight ? fzFar : fzNear;
      result = me.FacingZ == ahead_z ? own.PickTarget(p.Member) : kBackOutfielder;
    }
  } else if (p.Member == kBackOutfielder) {
    result = me.FacingZ == fzNear
                 ? kNearOutfielder
                 : (me.FacingZ == fzFar ? kFarOutfielder : own.PickTarget(p.Member));
  } else if (me.FacingX == e) {
    result = ChooseInfieldReceiver(p);
  } else if (p.Rec->MType == mtDash) {
    if (!p.IsCpuSide()) {
      const TDIVEK* pad = p.InputDevice();
      if (pad != nullptr && pad->DirDown(TPadDir::kUp)) {
        result = kFarOutfielder;
      } else if (pad != nullptr && pad->DirDown(TPadDir::kDown)) {
        result = kNearOutfielder;
      } else {
        result = kBackOutfielder;
      }
    } else {
      result = p.Rec->PadZ == dcLess ? kNearOutfielder
                                     : (p.Rec->PadZ == dcMore ? kFarOutfielder : kBackOutfielder);
    }
  } else {
    result = me.FacingZ == fzNear ? kNearOutfielder
                                  : (me.FacingZ == fzFar ? kFarOutfielder : kBackOutfielder);
  }
  for (uint8_t& mark : own.Rec().CtrlMark) {
    mark = 1;
  }
  // Any result outside 0..kSideMembers-1, such as ChooseInfieldReceiver's -1, falls back to member
  // 6.
  if (result < 0 || result >= kSideMembers) {
    b.ReceiverSide = p.Side;
    b.ReceiverMember = 6;
  } else {
    b.ReceiverSide = p.Side;
    b.ReceiverMember = result;
    if (result <= kLastInfielder) {
      own.Rec().CtrlMark[result] = 0;
    } else {
      b.OutfieldTarget = -1;
    }
  }
  // Must follow the receiver's choice, since the defender is measured from it.
  ChoosePassDefender(p);
}

// Returns -1 for the last man or when no candidate is left. Without a press, an existing infield
// receiver is kept. Otherwise candidates are ranked by key, and a counted press steps on to the
// next one.
int TQXBall::ChooseInfieldReceiver(TQXPlayer& p) {
  TQXBallRec& b = all_ob_tx_.BallRec;
  TQXTeam& own = p.OwnTeam();
  const TZahyou& me = *p.Pos;
  if (own.IsLastMan()) {
    return -1;
  }
  bool pressed = false;
  const TDIVEK* pad = p.InputDevice();
  if (pad != nullptr && !p.IsCpuSide()) {
    if (me.FacingZ == fzNear) {
      pressed = pad->DirPressed(TPadDir::kDown);
    } else if (me.FacingZ == fzFar) {
      pressed = pad->DirPressed(TPadDir::kUp);
    } else {
      pressed = pad->DirPressed(TPadDir::kLeft) || pad->DirPressed(TPadDir::kRight);
    }
  }
  const bool have_current =
      b.ReceiverSide == p.Side && b.ReceiverMember >= 0 && b.ReceiverMember <= kLastInfielder;
  if (have_current && !pressed) {
    return b.ReceiverMember;
  }
  // A press steps on only when the catcher still faces the way it chose before.
  const bool press_counts = pressed && me.FacingZ == b.ReceiverFacingZ;
  b.ReceiverFacingZ = me.FacingZ;

  int list[4];
  bool ahead[4];
  int n = 0;
  bool any_ahead = false;
  for (int m = 0; m < kInfielders; ++m) {
    TQXPlayer& c = own.Player(m);
    // Candidates are available teammates, other than the catcher, outside the front half. They are
    // ahead when on the faced side in z, or within 2400 in z when facing across.
    if (m == p.Member || !c.IsAvailable(false) || c.InFrontHalf()) {
      continue;
    }
    bool a;
    if (me.FacingZ == fzNear) {
      a = c.Pos->Z <= me.Z;
    } else if (me.FacingZ == fzFar) {
      a = c.Pos->Z >= me.Z;
    } else {
      a = std::abs(static_cast<int64_t>(c.Pos->Z) - me.Z) <= 2400;
    }
    list[n] = m;
    ahead[n] = a;
    any_ahead = any_ahead || a;
    ++n;
  }
  int64_t keys[4];
  int order[4];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (any_ahead && !ahead[i]) {
      continue;
    }
    const TQXPlayer& c = own.Player(list[i]);
    // 64-bit keys: negating a position restored from a peer cannot overflow.
    const int64_t z = c.Pos->Z;
    const int64_t side_x = c.GetSideX();
    int64_t key;
    // Lowest key first. Ahead and near puts the largest z first, far the smallest z, across the
    // largest side x. With nobody ahead, across puts the largest side x first, otherwise the
    // smallest.
    if (any_ahead) {
      key = me.FacingZ == fzNear ? -z : (me.FacingZ == fzAcross ? -side_x : z);
    } else {
      key = me.FacingZ == fzAcross ? -side_x : side_x;
    }
    // stable insertion by key
    int j = count;
    while (j > 0 && keys[j - 1] > key) {
      keys[j] = keys[j - 1];
      order[j] = order[j - 1];
      --j;
    }
    keys[j] = key;
    order[j] = list[i];
    ++count;
  }
  if (count == 0) {
    return -1;
  }
  const int current = have_current ? b.ReceiverMember : -1;
  // Reaching here with a current receiver means a press. The receiver after it is returned,
  // wrapping to the first: order 2, 0, 3 with current 0 gives 3, with current 3 gives 2.
  if (any_ahead && (press_counts || order[0] == current)) {
    for (int i = 0; i + 1 < count; ++i) {
      if (order[i] == current) {
        return order[i + 1];
      }
    }
    return order[0];
  }
  return order[0];
}

// Picks the opponent infielder nearest the receiver, with z weighted by 1.5 using truncating
// integers: dx 100, dz 200 scores as dx 100, dz 300, about 316. An invalid receiver leaves
// DefenderMember -1.
void TQXBall::ChoosePassDefender(TQXPlayer& p) {
  TQXBallRec& b = all_ob_tx_.BallRec;
  b.DefenderSide = p.OtherSide;
  b.DefenderMember = -1;
  if (!ValidPlayer(b.ReceiverSide, b.ReceiverMember)) {
    return;
  }
  const TZahyou& rp = *PlayerAt(b.ReceiverSide, b.ReceiverMember).Pos;
  long double best = 0;
  for (int m = 0; m < kInfielders; ++m) {
    const TZahyou& e = *p.OtherTeam().Player(m).Pos;
    const int64_t dx = static_cast<int64_t>(e.X) - rp.X;
    const int64_t dz = (static_cast<int64_t>(e.Z) - rp.Z) * 150 / 100;
    const long double d = Hypot(static_cast<long double>(dx), static_cast<long double>(dz));
    if (b.DefenderMember == -1 || d < best) {
      b.DefenderMember = m;
      best = d;
    }
  }
}

}  // namespace qx
