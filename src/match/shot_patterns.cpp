// The flight patterns of the special shots: run once per frame before a
// flying special shot is moved. Specials without a pattern fly straight.
#include <algorithm>
#include <cmath>

#include "data/edition.h"
#include "match/ball_core.h"
#include "match/ball_math.h"
#include "match/court.h"
#include "match/match_math.h"

namespace qx {

using namespace ballmath;

namespace {
// Full turn in radians; the circling pattern maps its frame phase onto it.
constexpr long double kTwoPi = 6.28318530717958647692L;
}

// Converts a table speed parameter through ScaleSpeed with the core's K() value.
int32_t TBallCore::S(int32_t v) const {
  return ScaleSpeed(K(), v);
}

// The meteor, homing, pause and boomerang patterns return at once when this holds, so the ball
// keeps its current velocity.
bool TBallCore::NoAimTarget() const {
  // A target that names no player of the match counts as none.
  const TQXBallRec& r = *l_.Rec;
  return !ValidPlayer(r.AimSide, r.AimMember);
}

// Distances are saturated absolute differences, so they are never negative. A sign is +1 when the
// target is level with the ball on that axis. Example: ball X 5000 and target X 3000 give x 2000
// and sx -1.
TBallCore::Aim TBallCore::AimAt(const TZahyou& t) const {
  // Every pattern aims flat: the height distance stays 0, only its sign is kept.
  const TZahyou& p = *l_.Pos;
  Aim a;
  a.x = Sat(std::abs(static_cast<int64_t>(t.X) - p.X));
  a.z = Sat(std::abs(static_cast<int64_t>(t.Z) - p.Z));
  a.y = 0;
  a.sx = t.X < p.X ? -1 : 1;
  a.sy = t.Y < p.Y ? -1 : 1;
  a.sz = t.Z < p.Z ? -1 : 1;
  return a;
}

// With no valid target an empty Aim comes back; the patterns check NoAimTarget before calling
// this.
TBallCore::Aim TBallCore::AimFromBall() const {
  const TQXBallRec& r = *l_.Rec;
  if (!ValidPlayer(r.AimSide, r.AimMember)) {
    return Aim{};
  }
  return AimAt(l_.Peers->PlayerPos(r.AimSide, r.AimMember));
}

// Like AimFromBall but toward the thrower, for the boomerang's way back; an invalid thrower gives
// an empty Aim.
TBallCore::Aim TBallCore::AimAtThrower() const {
  const TQXBallRec& r = *l_.Rec;
  if (!ValidPlayer(r.ThrowerSide, r.ThrowerMember)) {
    return Aim{};
  }
  return AimAt(l_.Peers->PlayerPos(r.ThrowerSide, r.ThrowerMember));
}

// Floors the component on the flight axis before scaling, so the vector handed to ScaleToLength is
// never all zero, then puts back the aim's signs. Example: facing across with a.x 0 and a.z 3000,
// x becomes 100, so the ball keeps a small x speed toward the target.
void TBallCore::ScaleToSpeed(const Aim& a, int32_t speed, int32_t& vx, int32_t& vy,
                             int32_t& vz) const {
  int64_t x = a.x, y = a.y, z = a.z;
  // A ball flying along x keeps at least a little x speed; one flying along
  // the depth keeps at least a little z speed.
  if (l_.Pos->FacingZ == fzAcross) {
    if (x <= 100) {
      x = 100;
    }
    if (std::abs(x) < std::abs(y)) {
      x = y;
    }
  } else if (z <= 100) {
    z = 100;
  }
  int32_t sx, sy, sz;
  ScaleToLength(x, y, z, speed, sx, sy, sz);
  vx = Sat(static_cast<int64_t>(a.sx) * sx);
  vy = Sat(static_cast<int64_t>(a.sy) * sy);
  vz = Sat(static_cast<int64_t>(a.sz) * sz);
}

// Runs once per flight frame; f is the ball record's Frames count. Each case overwrites only the
// velocity parts it steers, and the others keep their current values.
void TBallCore::RunPattern() {
  const TQXShotRec* sr = SpecialRec();
  if (sr == nullptr) {
    return;
  }
  TQXBallRec& r = Rec();
  TZahyou& p = Pos();
  const int32_t f = r.Frames;
  const auto param = [sr](int i) { return sr->Param[i]; };
  switch (r.Special) {
    case spMeteor:
      Special1();
      break;
    case spHoming:
      Special2();
      break;
    case spSkim:
      // After the first pierce, DY climbs by P2 per frame counted from that frame. Otherwise it
      // climbs by P1 per frame once past frame P0, and before that it sinks toward height 200 by
      // at most P3 per frame. Example: Y 1000 with P3 300 gives DY -300; Y 250 gives -50.
      if (r.PierceCount > 0) {
        p.DY = Sat((static_cast<int64_t>(f) - r.FirstPierceFrame) * param(2));
      } else if (f >= param(0)) {
        p.DY = Sat((static_cast<int64_t>(f) - param(0)) * param(1));
      } else if (p.Y <= 200) {
        p.Y = 200;
      } else {
        p.DY = Sat(-Min64(static_cast<int64_t>(p.Y) - 200, param(3)));
      }
      break;
    case spPause:
      Special4();
      break;
    case spGhost:
      // On frame P0 exactly, DX and DY go through Pct with P1 once; from then on the ball is
      // hidden on every frame.
      if (f == param(0)) {
        p.DX = Pct(p.DX, param(1));
        p.DY = Pct(p.DY, param(1));
      }
      if (f >= param(0)) {
        // The developer edition keeps the vanished ball visible.
        r.Hidden = DevDataMode != 0 ? 0 : 1;
      }
      break;
    case spGlide: {
      // The step is kept at 1 or more so the division is defined. DY starts at -S(P2) and grows by
      // S(P3) every step frames, but the Min keeps it at or below -S(P4). The ball therefore keeps
      // sinking until the next move would reach the floor height P6 x 100, where it is pinned.
      const int32_t step = Max(S(param(5)), 1);
      int32_t dy = Sat(static_cast<int64_t>(f / step) * S(param(3)) - S(param(2)));
      dy = Min(dy, Sat(-static_cast<int64_t>(S(param(4)))));
      p.DY = dy;
      const int64_t floor = static_cast<int64_t>(param(6)) * 100;
      if (static_cast<int64_t>(p.Y) + p.DY <= floor) {
        p.DY = 0;
        p.Y = Sat(floor);
      }
      // Horizontal speed grows by P0 percent of the base per frame for the first P1 frames, then
      // holds. Example: P0 5, P1 10 and frame 4 give g 20, so DX is BaseDX x 1.2.
      const int64_t g = static_cast<int64_t>(Min(param(1), f)) * param(0);
      p.DX = Sat(r.BaseDX * g / 100 + r.BaseDX);
      p.DZ = Sat(r.BaseDZ * g / 100 + r.BaseDZ);
      break;
    }
    case spBoomerang:
      Special10();
      break;
    case spRiseSink: {
      // One cycle lasts 4n frames in four quarters: rise at BaseDY + a, hang, sink at BaseDY - a,
      // hang. Example: with n 10, frames 0-9 rise, 10-19 hang, 20-29 sink and 30-39 hang. In the
      // hanging quarters DY is left alone and moved_ is set.
      const int64_t n = Max(param(0), 1);
      const int32_t a = S(param(1));
      const int64_t ph = f % (4 * n);
      if (ph < n) {
        p.DY = Sat(static_cast<int64_t>(r.BaseDY) + a);
      } else if (ph < 2 * n) {
        moved_ = true;  // hangs in the air
      } else if (ph < 3 * n) {
        p.DY = Sat(static_cast<int64_t>(r.BaseDY) - a);
      } else {
        moved_ = true;
      }
      break;
    }
    case spWeaveUp: {
      const int32_t n = Max(param(0), 1);
      // P2 shifts the phase. Tri gives the magnitude, and the value is negated past the midpoint
      // of each 4n cycle. Example: with n 5, t mod 20 from 11 to 19 gives a negative DY.
      const int32_t t = Sat(static_cast<int64_t>(f) + param(2));
      int32_t v = Tri(t, n, S(param(1)));
      if (t % (4 * static_cast<int64_t>(n)) > 2 * static_cast<int64_t>(n)) {
        v = -v;
      }
      p.DY = v;
      break;
    }
    case spWeaveAcross: {
      const int32_t n = Max(param(0), 1);
      // The same weave on the depth axis, shifted by n frames instead of P2 and added to BaseDZ
      // instead of replacing it.
      const int32_t t = Sat(static_cast<int64_t>(f) + n);
      int32_t v = Tri(t, n, S(param(1)));
      if (t % (4 * static_cast<int64_t>(n)) > 2 * static_cast<int64_t>(n)) {
        v = -v;
      }
      p.DZ = Sat(static_cast<int64_t>(v) + r.BaseDZ);
      break;
    }
    case spCircle: {
      // One revolution takes 4 x P0 frames. The sine drives x and is mirrored when facing left;
      // the cosine drives z. Example: with P0 10, frame 10 is a quarter turn, so DX is BaseDX + a
      // and DZ is BaseDZ when not facing left.
      const int64_t q = 4 * static_cast<int64_t>(Max(param(0), 1));
      const long double angle =
          kTwoPi * static_cast<long double>(f % q) / static_cast<long double>(q);
      const long double a = S(param(1));
      const long double s = p.FacingX != fxLeft ? std::sin(angle) : -std::sin(angle);
      p.DX = Sat(static_cast<int64_t>(TruncSat(a * s)) + r.BaseDX);
      p.DZ = Sat(static_cast<int64_t>(TruncSat(a * std::cos(angle))) + r.BaseDZ);
      break;
    }
    case spLob:
      // Subtracts P0, converted with UnscaleSpeed, from the current DY each frame.
      p.DY = Sat(static_cast<int64_t>(p.DY) - UnscaleSpeed(K(), param(0)));
      break;
    case spZigzag: {
      // The sign rule is the reverse of the weaves': the first half of each 4n cycle is negated,
      // and DZ is replaced with no base added.
      const int32_t n = Max(param(2), 1);
      int32_t v = Tri(f, n, S(param(3)));
      if (f % (4 * static_cast<int64_t>(n)) < 2 * static_cast<int64_t>(n)) {
        v = -v;
      }
      p.DZ = v;
      break;
    }
    default:
      break;  // flies straight
  }
}

// The meteor moves through three phases kept in Phase172: climb at S(P1), keep climbing once
// within 2400, switch to S(P2) within 400, then fall. Only the flat velocity is taken from
// ScaleToSpeed; DY is set by the phase and floored at the end.
void TBallCore::Special1() {
  if (NoAimTarget()) {
    return;
  }
  TQXBallRec& r = Rec();
  TZahyou& p = Pos();
  const Aim a = AimFromBall();
  const int32_t d = TruncSat(Hypot(a.x, a.z));
  const auto param = [this](int i) { return ShotParam(i); };
  // The climb is P0 percent of the flat distance, capped at 1600. Example: d 3000 with P0 40 gives
  // 1200.
  const int32_t climb = Sat(Min64(static_cast<int64_t>(d) * param(0) / 100, 1600));
  int32_t speed = 0;
  switch (r.Phase172) {
    case 0:
      p.DY = climb;
      speed = S(param(1));
      if (d < 2400) {
        r.Phase172 = 1;
        p.DY = 0;
      }
      break;
    case 1:
      p.DY = climb;
      if (d > 400) {
        speed = S(param(1));
      } else {
        speed = S(param(2));
        r.Phase172 = 2;
      }
      break;
    default:
      p.DY = Sat(
          Max64(static_cast<int64_t>(p.DY) - S(param(3)), -static_cast<int64_t>(param(5)) * 100));
      speed = d > 400 ? S(param(2)) : Min(S(param(2)), d);
      break;
  }
  int32_t vx, vy, vz;
  ScaleToSpeed(a, speed, vx, vy, vz);
  p.DX = vx;
  p.DZ = vz;
  const int32_t opt = l_.Option != nullptr ? l_.Option->ShotSpeed : 2;
  // The fall floor scales with the shot-speed option, taken as 2 when no option is present. Option
  // 2 gives -800, option 4 gives -1200 and option 0 gives -400.
  const int32_t floor_dy = Sat(-800LL * (100 + (static_cast<int64_t>(opt) - 2) * 25) / 100);
  p.DY = Max(p.DY, floor_dy);
}

void TBallCore::Special2() {
  if (NoAimTarget()) {
    return;
  }
  TQXBallRec& r = Rec();
  TZahyou& p = Pos();
  // Homing re-aims only on even frames.
  if (r.Frames % 2 != 0) {
    return;
  }
  const TZahyou& t = l_.Peers->PlayerPos(r.AimSide, r.AimMember);
  // Steering goes on only while the ball's x travel still heads toward the target or is level with
  // it.
  const bool approaching = (p.DX > 0 && t.X > p.X) || (p.DX < 0 && t.X < p.X) || t.X == p.X;
  if (!approaching) {
    return;
  }
  const Aim a = AimFromBall();
  // Steering also stops when the ball is within 400 on both flat axes or under 100 on either.
  // Otherwise the whole velocity is re-aimed at the record's scaled speed.
  if ((a.x < 400 && a.z < 400) || a.x < 100 || a.z < 100) {
    return;
  }
  const TQXShotRec* sr = SpecialRec();
  ScaleToSpeed(a, S(sr->Speed), p.DX, p.DY, p.DZ);
}

void TBallCore::Special4() {
  if (NoAimTarget()) {
    return;
  }
  const int64_t f = Rec().Frames;
  const int64_t p1 = ShotParam(1), p2 = ShotParam(2);
  // Example: P1 20 and P2 30 hold the ball on frames 20 to 50 inclusive. Frame 51 relaunches it at
  // the target with ScaleBallSpeed(P3).
  if (f >= p1 && f <= p1 + p2) {
    moved_ = true;
  } else if (f == p1 + p2 + 1) {
    TZahyou& p = Pos();
    ScaleToSpeed(AimFromBall(), ScaleBallSpeed(ShotParam(3)), p.DX, p.DY, p.DZ);
  }
}

// Adjusts DZ toward the aim's depth. If DZ points away from a target more than 100 off in depth,
// DZ turns by 8, 4 or 3 per frame in phases 1, 2 and 3. Otherwise q estimates the frames needed to
// cover the depth at the current DZ.
void TBallCore::Sp10Steer(int phase, const Aim& a, int32_t k, bool to_thrower) {
  TZahyou& p = Pos();
  const int64_t sz = a.sz;
  const int64_t signed_z = sz * a.z;
  if ((signed_z > 100 && p.DZ < 0) || (signed_z < -100 && p.DZ > 0)) {
    const int32_t turn = phase == 1 ? 8 : (phase == 2 ? 4 : 3);
    p.DZ = Sat(p.DZ + sz * turn);
    return;
  }
  const int64_t q = std::abs(static_cast<int64_t>(a.z) / (p.DZ == 0 ? 1 : p.DZ));
  const int64_t far = (phase == 1 ? 3 : 2) * static_cast<int64_t>(k);
  // With q under k, DZ eases by 2 against the target. Above far it pushes harder toward the
  // target, and between k and far more gently; q equal to k leaves DZ alone. Example: phase 2 with
  // k 10 and q 25 exceeds far 20 and adds 2.
  if (q < k) {
    p.DZ = Sat(p.DZ + sz * -2);
  } else if (q > far) {
    p.DZ = Sat(p.DZ + sz * (to_thrower ? 5 : 2));
  } else if (q > k) {
    p.DZ = Sat(p.DZ + sz * (to_thrower ? 3 : 1));
  }
}

// The boomerang runs a horizontal phase machine in Sp10Phase and a separate vertical step in
// Sp10VStep. The return and home transitions set steps 4 and 5.
void TBallCore::Special10() {
  if (NoAimTarget()) {
    return;
  }
  TQXBallRec& r = Rec();
  TZahyou& p = Pos();
  const auto param = [this](int i) { return ShotParam(i); };
  const int32_t p3 = Max(param(3), 1);
  const int32_t swing_speed = ScaleShotSpeed(K(), param(4), 0);
  const int32_t return_speed = ScaleShotSpeed(K(), param(7), 0);
  const int32_t sb = Sign(r.BaseDX);
  switch (r.Sp10Phase) {
    case bpOutward: {
      // The run-out count grows on frames when the ball moves mostly in depth or is past the court
      // centre moving further out. Reaching P2 starts the turn.
      const bool along_z = Abs(p.DZ) > Abs(p.DX);
      const bool away = (p.DX > 0 && p.X > kCourtCentreX) || (p.DX <= 0 && p.X < kCourtCentreX);
      if (along_z || away) {
        Inc(r.Sp10RunOut);
      }
      if (r.Sp10RunOut >= param(2)) {
        r.Sp10Phase = bpTurning;
      }
      break;
    }
    case bpTurning: {
      p.DX = Sat(static_cast<int64_t>(p.DX) - static_cast<int64_t>(sb) * p3);
      // k is the frames left before DX, braked by p3 per frame, reaches zero.
      const Aim a = AimFromBall();
      Sp10Steer(1, a, Abs(p.DX / p3), false);
      if (Sign(p.DX) != sb) {
        r.Sp10Phase = bpSwingIn;
      }
      break;
    }
    case bpSwingIn: {
      p.DX = Sat(static_cast<int64_t>(p.DX) - static_cast<int64_t>(sb) * p3);
      p.DX = r.BaseDX <= 0 ? Min(p.DX, swing_speed)
                           : Max(p.DX, Sat(-static_cast<int64_t>(swing_speed)));
      const Aim a = AimFromBall();
      // k is the time to cover the remaining x under a constant change of p3 per frame, from x =
      // p3 k² / 2.
      const int32_t k = TruncSat(std::sqrt(static_cast<long double>(2LL * a.x / p3)));
      Sp10Steer(2, a, k, false);
      const TZahyou& t = l_.Peers->PlayerPos(r.AimSide, r.AimMember);
      // The swing ends within 1600 of the target's x on the side the ball is heading toward.
      if ((p.DX <= 0 && p.X < static_cast<int64_t>(t.X) + 1600) ||
          (p.DX > 0 && p.X > static_cast<int64_t>(t.X) - 1600)) {
        r.Sp10Phase = bpReturning;
        r.Sp10VStep = 4;
      }
      break;
    }
    case bpReturning: {
      // On the way back DX gains P6 per frame in the base direction, capped at the return speed. k
      // is the frames needed to cover the gap at the base speed.
      p.DX = Sat(static_cast<int64_t>(p.DX) + static_cast<int64_t>(sb) * param(6));
      p.DX = r.BaseDX <= 0 ? Max(p.DX, return_speed)
                           : Min(p.DX, Sat(-static_cast<int64_t>(return_speed)));
      const Aim a = AimAtThrower();
      const int32_t k = r.BaseDX == 0 ? 1 : Abs(a.x / r.BaseDX);
      Sp10Steer(3, a, k, true);
      if (ValidPlayer(r.ThrowerSide, r.ThrowerMember)) {
        const TZahyou& t = l_.Peers->PlayerPos(r.ThrowerSide, r.ThrowerMember);
        if ((p.DX <= 0 && p.X < t.X) || (p.DX > 0 && p.X > t.X)) {
          r.Sp10Phase = bpHome;
          r.Sp10VStep = 5;
        }
      }
      break;
    }
    default:
      break;
  }

  const int32_t p5 = param(5);
  switch (r.Sp10VStep) {
    // Steps 0 to 2 make a dip: fall until DY is negative, keep falling until below height 4000,
    // then rise until DY is positive.
    case 0:
      p.DY = Sat(static_cast<int64_t>(p.DY) - p5);
      if (p.DY < 0) {
        r.Sp10VStep = 1;
      }
      break;
    case 1:
      p.DY = Sat(static_cast<int64_t>(p.DY) - p5);
      if (p.Y < 4000) {
        r.Sp10VStep = 2;
      }
      break;
    case 2:
      p.DY = Sat(static_cast<int64_t>(p.DY) + p5);
      if (p.DY > 0) {
        r.Sp10VStep = 3;
      }
      break;
    case 3:
    case 5:
      // Steps 3 and 5 damp DY by a tenth each frame with integer division. Example: 95 becomes 86,
      // and any DY smaller than 10 in size stays unchanged.
      p.DY -= p.DY / 10;
      break;
    case 4: {
      if (ValidPlayer(r.ThrowerSide, r.ThrowerMember)) {
        // While the thrower takes off, the ball rises at least 150, plus 16 more per frame.
        // Otherwise it drifts 8 per frame toward the thrower's height.
        if (l_.Peers->PlayerRec(r.ThrowerSide, r.ThrowerMember).MType == mtTakeOff) {
          p.DY = p.DY < 150 ? 150 : Sat(static_cast<int64_t>(p.DY) + 16);
        } else {
          p.DY = Sat(static_cast<int64_t>(p.DY) + AimAtThrower().sy * 8);
        }
      }
      break;
    }
    default:
      break;
  }
  // Height 1200 is the lowest the boomerang may fly; a move below it pins the ball there.
  if (static_cast<int64_t>(p.Y) + p.DY < 1200) {
    p.DY = 0;
    p.Y = 1200;
  }
}

}  // namespace qx
