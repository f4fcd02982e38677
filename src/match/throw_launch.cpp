// The release of a throw: the shot kind from the run-up and jump timing, its
// attack, power and speed, the aim, the parabola of a pass, and the counters.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "data/glb_const.h"
#include "data/int_math.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/ball.h"
#include "match/ball_math.h"
#include "match/match_env.h"
#include "match/match_math.h"
#include "match/player.h"
#include "match/team.h"

namespace qx {

using namespace ballmath;

namespace {

// The sound index LaunchPass plays when a pass leaves the hand.
constexpr int32_t kPassSound = 28;

// Whether an ability byte names a special shot (2..22).
bool HasSpecial(uint8_t b) {
  // A negative result from SpecialFromAbilityByte is read as "no special". CheckSpecialTiming uses
  // this test to skip special kinds the ability lacks, and ChooseShotPower uses the same sign to
  // fall back to an ordinary kind.
  return SpecialFromAbilityByte(b) >= 0;
}

// Expects lo <= hi. For example, Clamp(30000, 7800, 25200) gives 25200 and Clamp(5000, 7800,
// 25200) gives 7800.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// Moves v toward target by step without passing it.
int32_t TowardBy(int32_t v, int32_t target, int64_t step) {
  // The sign of step is dropped, so only its size matters. The sum is taken in 64 bits so that v +
  // step cannot overflow before Min64 or Max64 stops it at target. For example, TowardBy(8000,
  // 5700, 1000) gives 7000, and TowardBy(6000, 5700, 1000) gives 5700.
  if (step < 0) {
    step = -step;
  }
  if (v < target) {
    return static_cast<int32_t>(Min64(static_cast<int64_t>(v) + step, target));
  }
  return static_cast<int32_t>(Max64(static_cast<int64_t>(v) - step, target));
}

}  // namespace

// With no option record the normal shot rule applies.
int32_t TQXBall::ShotRule() const {
  const TQXOptionRec* o = Option();
  return o != nullptr ? o->ShotRule : srNormal;
}

// With no option record the middle gravity grade applies.
int32_t TQXBall::GravityOption() const {
  const TQXOptionRec* o = Option();
  return o != nullptr ? o->Gravity : kMiddleGrade;
}

// Turns an in-window timing test into the special-shot decision for the current shot rule. Under
// srReversed a special fires only outside the window; under srRandom it is a 50 percent chance
// regardless of timing; under any other rule it fires only inside.
bool TQXBall::SpecialModeTest(bool inside) {
  switch (ShotRule()) {
    case srReversed:
      return !inside;
    case srRandom:
      return RandomChance(50);
    default:
      return inside;
  }
}

// Stretches the window's start and width by g percent for the gravity grade, then shifts it by
// RiseTime and tests AirTime inclusively. For example, start 10, width 4, g 100 and RiseTime 6
// give a = 16 and b = 19. The width is kept at least 1, so the window always holds at least one
// frame.
bool TQXBall::InJumpWindow(TQXPlayer& p, int32_t start, int32_t width, bool special) {
  // A light jumper times its jump as in the weakest gravity.
  const int32_t grade = p.Rec->LightJump != 0 ? 0 : GravityOption();
  const int32_t div = JumpGravity(K(), grade);
  // At the middle grade, or when the table gives a non-positive divisor, g stays 100. This leaves
  // the window unstretched and avoids dividing by zero.
  const int64_t g =
      (grade == kMiddleGrade || div <= 0) ? 100 : static_cast<int64_t>(K().QXJP.GRV) * 100 / div;
  const int64_t a = static_cast<int64_t>(start) * g / 100 + p.Rec->RiseTime;
  const int64_t b = a + Max64(static_cast<int64_t>(width) * g / 100, 1) - 1;
  const bool inside = p.Rec->AirTime >= a && p.Rec->AirTime <= b;
  return special ? SpecialModeTest(inside) : inside;
}

// Both bounds are inclusive on DashSteps.
bool TQXBall::InDashWindow(TQXPlayer& p, int32_t first, int32_t last, bool special) {
  const bool inside = p.Rec->DashSteps >= first && p.Rec->DashSteps <= last;
  return special ? SpecialModeTest(inside) : inside;
}

// Returns the first kind whose test passes, checked in a fixed priority order for each situation:
// dash jump, jump, dash, stand. srNoSpecials blocks timed specials (m1), and srAllSpecial grants a
// special whenever the ability has one for that slot (m3). Nice kinds also need enough
// SpecialSkill.
TShotKind TQXBall::CheckSpecialTiming(TQXPlayer& p, bool jumping) {
  const TQXConstBlock& k = K();
  const TQXOptionRec* o = Option();
  const int32_t supr_trig = o != nullptr ? o->SuprTrig : kMiddleGrade;
  const int32_t supr_rng = o != nullptr ? o->SuprRng : kMiddleGrade;
  const int32_t nice_trig = o != nullptr ? o->NiceTrig : kMiddleGrade;
  const int32_t nice_rng = o != nullptr ? o->NiceRng : kMiddleGrade;
  // A zeroed ability for a player without one, so such a player reads as skill 0 with no specials.
  static const TQXCharAbility kNone{};
  const TQXCharAbility& a = p.Ability != nullptr ? *p.Ability : kNone;
  const uint8_t skill = a.SpecialSkill;
  const bool dash = p.Dashing();
  const int32_t rule = ShotRule();
  const bool m1 = rule == srNoSpecials;
  const bool m3 = rule == srAllSpecial;
  const bool nn_byte = p.Rec->JumpShotFlag != 0;

  auto jnn = [&] {
    return InJumpWindow(p, JumpNiceNiceStart(k, nice_trig), JumpNiceNiceWidth(k, nice_rng), false);
  };
  auto jns = [&](bool special) {
    return InJumpWindow(p, JumpNiceStart(k, nice_trig), JumpNiceWidth(k, nice_rng), special);
  };

  // The debug flag makes every throw a dash special or a dash-jump special, skipping all timing
  // tests.
  if (k.QXDBG.ALLHS_F != 0) {
    return jumping ? skDashJumpSpecial : skDashSpecial;
  }
  // Dash-jump order: a special forced by srAllSpecial, then nice-nice (needs JumpShotFlag and
  // skill 15), then dash-jump nice (skill 12), then a timed special, then the plain dash jump.
  if (jumping && dash) {
    if (m3 && HasSpecial(a.Specials[ssDashJump]))
      return skDashJumpSpecial;
    if (nn_byte && skill >= 15 && jnn())
      return skJumpNiceNice;
    if (skill >= 12 &&
        InJumpWindow(p, DashJumpNiceStart(k, nice_trig), DashJumpNiceWidth(k, nice_rng), false))
      return skDashJumpNice;
    if (InJumpWindow(p, JumpSpecialStart(k, supr_trig), JumpSpecialWidth(k, supr_rng), true) &&
        HasSpecial(a.Specials[ssDashJump]) && !m1)
      return skDashJumpSpecial;
    return skDashJump;
  }
  if (jumping) {
    if (m3 && HasSpecial(a.Specials[ssJump]))
      return skJumpSpecial;
    // The nice-nice test here does not need JumpShotFlag.
    if (jnn() && skill >= 15)
      return skJumpNiceNice;
    // With JumpShotFlag set, the nice window is tested before the special. Without it, the special
    // comes first, and the nice skill threshold depends on movement: 5 when moving, 3 when
    // standing still.
    if (nn_byte) {
      if (skill >= 7 && jns(false))
        return skJumpNice;
      if (jns(true) && HasSpecial(a.Specials[ssJump]) && !m1)
        return skJumpSpecial;
      return skJump;
    }
    if (jns(true) && HasSpecial(a.Specials[ssJump]) && !m1)
      return skJumpSpecial;
    const bool moving = p.Pos->DX != 0 || p.Pos->DZ != 0;
    if (jns(false) && (moving ? skill >= 5 : skill >= 3))
      return skJumpNice;
    return skJump;
  }
  if (dash) {
    const int32_t steps = p.Rec->DashSteps;
    // Under srAllSpecial, steps 1 to 3 prefer the step special, then any dash special, then the
    // step special at any step count.
    if (m3 && steps >= 1 && steps <= 3 && HasSpecial(a.Specials[ssStep]))
      return skStepSpecial;
    if (m3 && HasSpecial(a.Specials[ssDash]))
      return skDashSpecial;
    if (m3 && HasSpecial(a.Specials[ssStep]))
      return skStepSpecial;
    if (InDashWindow(p, 1, 3, true) && HasSpecial(a.Specials[ssStep]) && !m1)
      return skStepSpecial;
    const int32_t n_first = DashNiceStart(k, nice_trig);
    // The window end is computed in 64 bits and saturated. For example, start 4 and width 3 cover
    // DashSteps 4 to 6.
    const int64_t n_last = static_cast<int64_t>(n_first) + DashNiceWidth(k, nice_rng) - 1;
    if (skill >= 10 && InDashWindow(p, n_first, Sat(n_last), false))
      return skDashNice;
    const int32_t s_first = DashSpecialStart(k, supr_trig);
    const int64_t s_last = static_cast<int64_t>(s_first) + DashSpecialWidth(k, supr_rng) - 1;
    if (InDashWindow(p, s_first, Sat(s_last), true) && HasSpecial(a.Specials[ssDash]) && !m1)
      return skDashSpecial;
    return skDash;
  }
  // Neither jumping nor dashing: a standing shot, which is never nice or special.
  return skStand;
}

// Scans rows 6 down to 1 and returns the highest row whose least attack is at most the given
// attack, or 0 when none qualifies. For example, if row 4 needed 30 and row 5 needed 40, an attack
// of 35 would give row 4.
int32_t TQXBall::PowerRowOf(int32_t scaled_attack) const {
  for (int r = 6; r >= 1; --r) {
    if (all_ob_tx_.RankTable[r].Col[kRankLeastAttack] <= scaled_attack) {
      return r;
    }
  }
  return 0;
}

// Computes attack as ShotPower times the kind's rate, as a percentage rounded with +55. For
// example, power 20 at rate 120 gives (2400 + 55) / 100 = 24. For nice kinds, only the row lookup
// uses attack scaled by the nice percent; attack itself stays unscaled and percent records the
// factor for FillShotBlock and CountShot.
int TQXBall::OrdinaryShotPower(TQXPlayer& p, TShotKind kind, bool quiet, int32_t& attack,
                               int32_t& percent, int32_t& speed) {
  const TConstSHOOT& s = K().QXSHOOT;
  int32_t rate;
  switch (kind) {
    case skJump:
    case skJumpNice:
    case skJumpNiceNice:
      rate = s.JSRATE;
      break;
    case skDash:
    case skDashNice:
      rate = s.DSRATE;
      break;
    case skDashJump:
    case skDashJumpNice:
      rate = s.DJSRATE;
      break;
    default:
      rate = s.SRATE;
      break;
  }
  const int32_t power = p.Ability != nullptr ? p.Ability->ShotPower : 0;
  attack = Sat((static_cast<int64_t>(power) * rate + 55) / 100);
  int32_t scaled = attack;
  percent = 100;
  if (kind == skJumpNice || kind == skDashNice || kind == skDashJumpNice) {
    percent = s.NSRATE;
    scaled = Pct(attack, s.NSRATE);
  } else if (kind == skJumpNiceNice) {
    percent = s.NNSRATE;
    scaled = Pct(attack, s.NNSRATE);
  }
  const int32_t row = PowerRowOf(scaled);
  if (!quiet) {
    // Kinds ordered up to skDashJump play sound 0, nice kinds play sound 1. quiet skips the sound
    // when the caller has already played the special's own.
    PlayBallSound(kind <= skDashJump ? 0 : 1, true);
  }
  speed = ScaleBallSpeed(all_ob_tx_.RankTable[row].Col[kRankShotSpeed]);
  // An ordinary or nice shot carries no special, even when one was looked up first.
  all_ob_tx_.BallRec.Special = spNone;
  return row;
}

// For a shot, aims at AimSide/AimMember; for a pass, aims at the receiver. A pass's route is
// classified as 1 (side outfielder to side outfielder), 3 (infielder to infielder), 2 (among
// infielders and the back outfielder) or 0 (anything else). A shot's route is 4 for the pause
// shot, else 0. Returns absolute distances plus the sign of each axis.
TAimValues TQXBall::AimPoint(TQXPlayer& p, bool shot, bool flat, bool z_pull4, bool z_pull10) {
  TQXBallRec& b = all_ob_tx_.BallRec;
  TAimValues v;
  int side, member;
  if (shot) {
    side = b.AimSide;
    member = b.AimMember;
    v.Route = z_pull4 ? 4 : 0;
  } else {
    side = b.ReceiverSide;
    member = b.ReceiverMember;
    const int from = p.Member, to = member;
    const bool from_side_out = from == kFarOutfielder || from == kNearOutfielder;
    const bool to_side_out = to == kFarOutfielder || to == kNearOutfielder;
    if (from_side_out && to_side_out) {
      v.Route = 1;
    } else if (from <= kLastInfielder && to >= 0 && to <= kLastInfielder) {
      v.Route = 3;
    } else if ((from <= kLastInfielder || from == kBackOutfielder) &&
               (to <= kLastInfielder || to == kBackOutfielder) && to >= 0) {
      v.Route = 2;
    } else {
      v.Route = 0;
    }
  }
  // An out-of-range side or member returns only the route, with no distances or signs filled in.
  if (side < 0 || side > 1 || member < 0 || member > kBackOutfielder) {
    return v;
  }
  TQXPlayer& t = PlayerAt(side, member);
  int64_t ax = t.Pos->X, az = t.Pos->Z;
  if (!shot) {
    // For the last man, a receiver who is unavailable or in the air is aimed at his position
    // clamped into a box on the passer's half: x 7800 to 25200 for side 0, or 26000 to 43400 for
    // side 1, and z 2600 to 8800.
    if (p.OwnTeam().IsLastMan() && (!t.IsAvailable(false) || t.Airborne())) {
      ax = p.Side == 0 ? Clamp(t.Pos->X, 7800, 25200) : Clamp(t.Pos->X, 26000, 43400);
      az = Clamp(t.Pos->Z, 2600, 8800);
    } else if (t.Airborne() && t.Rec->LandingKnown != 0) {
      ax = t.Rec->LandingX;
      az = t.Rec->LandingZ;
    }
  }
  const TZahyou& bp = *Pos;
  // Pause and boomerang shots pull the target's z toward 5700 by Param[0] * 100 from shot table
  // row 4 or 10. For example, Param[0] 10 pulls z 8000 to 7000.
  if (shot && (z_pull4 || z_pull10)) {
    const int32_t pull =
        Sat(static_cast<int64_t>(all_ob_tx_.ShotTable[z_pull4 ? 4 : 10].Param[0]) * 100);
    az = TowardBy(static_cast<int32_t>(az), 5700, pull);
  }
  v.X = Sat(std::abs(ax - bp.X));
  v.Z = Sat(std::abs(az - bp.Z));
  // For example, X 4000 and Z 1500 cap Z to 1000.
  if (shot && z_pull10 && v.Z > v.X / 4) {
    // the boomerang keeps its depth to a quarter of its run
    v.Z = v.X / 4;
  }
  // When depth dominates the run, the aim is taken 400 higher on the target.
  int64_t ty = t.Pos->Y;
  if (v.Z > v.X) {
    ty += 400;
  }
  // A flat aim zeroes Y but still sets SignY.
  v.Y = flat ? 0 : Sat(std::abs(ty - bp.Y));
  v.SignY = ty < bp.Y ? -1 : 1;
  v.SignX = ax < bp.X ? -1 : 1;
  v.SignZ = az < bp.Z ? -1 : 1;
  return v;
}

// The route picks the gravity and speed pair, with jump variants; route 4 uses shot table row 17.
// The longer axis gets the full speed, and the shorter axis gets its proportion. For example,
// speed 500 with X 3000 and Z 1000 gives DX 500, DZ 166 and 6 frames.
TPassFlight TQXBall::PassParams(const TAimValues& aim, bool jumping, bool to_target,
                                int32_t& gravity) {
  const TQXConstBlock& k = K();
  const TConstPASS& pa = k.QXPASS;
  int32_t g, spd;
  switch (aim.Route) {
    case 1:
      g = jumping ? pa.JPAGRV23 : pa.PAGRV23;
      spd = jumping ? pa.JPASPD23 : pa.PASPD23;
      break;
    case 2:
      g = jumping ? pa.JPAGRV14 : pa.PAGRV14;
      spd = jumping ? pa.JPASPD14 : pa.PASPD14;
      break;
    case 3:
      g = jumping ? pa.JPAGRV11 : pa.PAGRV11;
      spd = jumping ? pa.JPASPD11 : pa.PASPD11;
      break;
    case 4:
      g = all_ob_tx_.ShotTable[17].Param[0];
      spd = all_ob_tx_.ShotTable[17].Speed;
      break;
    default:
      g = jumping ? pa.JPAGRV : pa.PAGRV;
      spd = jumping ? pa.JPASPD : pa.PASPD;
      break;
  }
  gravity = UnscaleSpeed(k, g);
  int32_t speed = ScaleSpeed(k, spd);
  if (speed <= 0) {
    speed = 1;  // a zero speed in the tables would never arrive
  }
  TPassFlight f;
  const int64_t longer = Max64(aim.X, aim.Z);
  const int64_t shorter = Min64(aim.X, aim.Z);
  if (longer == 0) {
    // The aim point is on top of the ball: nothing to cross.
    f.Frames = 1;
    f.DX = f.DZ = 0;
  } else {
    const int32_t other = Sat(static_cast<int64_t>(speed) * shorter / longer);
    f.DX = aim.X >= aim.Z ? speed : other;
    f.DZ = aim.X >= aim.Z ? other : speed;
    f.Frames = Max(Sat(longer / speed), 1);
  }
  // t is the unrounded flight time. With to_target, DY is gravity * t / 2, so Y + DY*t -
  // gravity*t*t/2 returns to the start height. Otherwise DY is gravity * Frames / 2 - Y / Frames,
  // which makes that expression zero at Frames, so the parabola ends at height 0.
  const long double t = static_cast<long double>(longer) / speed;
  if (to_target) {
    f.DY = TruncSat(t * gravity / 2.0L);
  } else {
    f.DY = TruncSat(static_cast<long double>(f.Frames) * gravity / 2.0L -
                    static_cast<long double>(Pos->Y) / f.Frames);
  }
  return f;
}

// Enforces a minimum run of 100 on the facing axis: along x when the player faces across or flag
// is set, otherwise along z. r is y scaled by the ratios LIMITAGLX and LIMITAGLZ, weighted by how
// much of the run lies on each axis. When the horizontal length times 100 is below r, x and z are
// grown by r / (sum * 100). If LIMITAGLX were 200, then x 100, z 0 and y 300 would give r 60000
// and x 600. The vector is then scaled to speed.
void TQXBall::LimitJumpShotAngle(TQXPlayer& p, int32_t& x, int32_t& y, int32_t& z, bool flag,
                                 int32_t speed) {
  const TConstSHOOT& s = K().QXSHOOT;
  if (p.Pos->FacingZ == fzAcross || flag) {
    if (x <= 100) {
      x = 100;
      z = 0;
    }
  } else if (z <= 100) {
    z = 100;
    x = 0;
  }
  const long double sum = static_cast<long double>(x) + z;
  if (sum != 0) {
    const long double r =
        static_cast<long double>(y) / sum *
        (static_cast<long double>(x) * s.LIMITAGLX + static_cast<long double>(z) * s.LIMITAGLZ);
    if (std::fabs(Hypot(x, z) * 100.0L) < std::fabs(r)) {
      x = TruncSat(x * r / sum / 100.0L);
      z = TruncSat(z * r / sum / 100.0L);
    }
  }
  ScaleToLength(x, y, z, speed, x, y, z);
}

// Only a holder can throw. The ball state is set before any flight values are written, and a
// failed check leaves the ball untouched.
bool TQXBall::BeginThrow(TQXPlayer& p, TQXBallState state) {
  if (!p.HoldsBall()) {
    return false;
  }
  Core().SetBallState(state, true);
  return true;
}

TQXBall::TShotPower TQXBall::ChooseShotPower(TQXPlayer& p, bool jumping, bool have_target) {
  TQXBallRec& b = all_ob_tx_.BallRec;
  const TQXConstBlock& k = K();
  TShotPower sp;
  TShotKind& kind = sp.Kind;
  int32_t& attack = sp.Attack;
  int32_t& percent = sp.Percent;
  int32_t& speed = sp.Speed;
  int& row = sp.Row;
  int& special = sp.Special;
  kind = CheckSpecialTiming(p, jumping);
  // Kinds ordered from skDashSpecial onward are specials. Each takes the ability byte of its slot:
  // dash, dash jump, jump, and otherwise step.
  if (kind >= skDashSpecial) {
    static const TQXCharAbility kNone{};
    const TQXCharAbility& a = p.Ability != nullptr ? *p.Ability : kNone;
    const uint8_t byte =
        kind == skDashSpecial
            ? a.Specials[ssDash]
            : (kind == skDashJumpSpecial
                   ? a.Specials[ssDashJump]
                   : (kind == skJumpSpecial ? a.Specials[ssJump] : a.Specials[ssStep]));
    special = SpecialFromAbilityByte(byte);
    // The fallback for a special that cannot fly: a dash jump or jump when jumping; otherwise a
    // dash when dashing, or a dash nice when not.
    const TShotKind fallback =
        jumping ? (p.Dashing() ? skDashJump : skJump) : (p.Dashing() ? skDash : skDashNice);
    if (special < 0) {
      kind = fallback;
      row = OrdinaryShotPower(p, kind, false, attack, percent, speed);
    } else if (!have_target) {
      // No one to aim at: the special's sound, an ordinary flight.
      PlayBallSound(all_ob_tx_.ShotTable[special].Sound, true);
      kind = fallback;
      special = spNone;
      row = OrdinaryShotPower(p, kind, true, attack, percent, speed);
    } else {
      const TQXShotRec& sr = all_ob_tx_.ShotTable[special];
      attack = sr.Attack;
      row = PowerRowOf(attack);
      sp.CurveBonus = sr.CurveBonus;
      PlayBallSound(sr.Sound, true);
      speed = (special == spBoomerang || special == spCircle) ? ScaleShotSpeed(k, sr.Speed, 0)
                                                              : ScaleBallSpeed(sr.Speed);
      b.Special = static_cast<int8_t>(special);
    }
  } else {
    row = OrdinaryShotPower(p, kind, false, attack, percent, speed);
  }
  return sp;
}

// Writes the ball's velocity for the shot. Circle and zigzag run flat to a fixed end x: 34700 for
// side 0, or 16500 for side 1; the circle also heads for z 5700. The lob flies a route-4 pass
// parabola. All other shots aim at the target. A shot with no target uses fixed angles.
void TQXBall::AimShot(TQXPlayer& p, bool jumping, bool have_target, int special, int32_t speed) {
  const TQXBallRec& b = all_ob_tx_.BallRec;
  TZahyou& bp = *Pos;
  const TQXConstBlock& k = K();
  int32_t x = 0, y = 0, z = 0, dy = 0;
  int32_t sign_z = 1;
  if (have_target) {
    if (special == spCircle || special == spZigzag) {
      const int32_t end_x = p.Side == 0 ? 34700 : 16500;
      x = Abs(end_x - bp.X);
      y = 0;
      if (special == spCircle) {
        z = Abs(5700 - bp.Z);
        sign_z = bp.Z > 5700 ? -1 : 1;
      } else {
        z = 0;
      }
    } else if (special == spLob) {
      // The lob: thrown up from above the head on a pass's parabola.
      bp.Y = Sat(static_cast<int64_t>(p.Pos->Y) + 1600);
      TAimValues aim = AimPoint(p, true, false, false, false);
      aim.Route = 4;
      int32_t g = 0;
      const TPassFlight f = PassParams(aim, jumping, false, g);
      x = f.DX;
      z = f.DZ;
      sign_z = aim.SignZ;
      dy = Max(f.DY, 0);
    } else {
      const bool target_down = PlayerAt(b.AimSide, b.AimMember).Rec->MType == mtGetUp;
      const bool flat = !jumping && !target_down;
      const TAimValues aim = AimPoint(p, true, flat, special == spPause, special == spBoomerang);
      x = aim.X;
      z = aim.Z;
      y = aim.Y;
      sign_z = aim.SignZ;
      // When the thrower faces across and the target is behind him, depth is dropped. Because DX
      // takes its sign from the facing at the end, such a shot still leaves forward.
      if (p.Pos->FacingZ == fzAcross) {
        const bool behind = p.Pos->FacingX == fxLeft ? aim.SignX > 0 : aim.SignX < 0;
        if (behind && aim.X != 0) {
          z = 0;
        }
      }
      if (special == spBoomerang) {
        // The boomerang's climb is the horizontal length times the tangent of the table angle
        // Param[1].
        const long double ang = Rad(all_ob_tx_.ShotTable[spBoomerang].Param[1]);
        y = Abs(TruncSat(std::tan(ang) * Hypot(x, z)));
        LimitJumpShotAngle(p, x, y, z, true, speed);
        dy = Abs(y);
      } else {
        LimitJumpShotAngle(p, x, y, z, special == spZigzag, speed);
        dy = Sat(static_cast<int64_t>(aim.SignY) * y);
        // A positive result is replaced by minus the horizontal length.
        if (dy > 0) {
          dy = -TruncSat(Hypot(x, z));
        }
      }
    }
    // Circle and zigzag still pass through the angle limit, and then fly with no vertical speed.
    if (special == spCircle || special == spZigzag) {
      LimitJumpShotAngle(p, x, y, z, special == spZigzag, speed);
      dy = 0;
    }
  } else {
    // With no target: facing across gives a run of 200 along x, and 150 down for a jump shot.
    // Otherwise the run of 1000 is split by the angle NOTAGAGL, with depth toward the facing, and
    // a jump shot dips by NOTAGJSAGLY. The sign of dy is kept aside because the angle limit works
    // on a positive y.
    if (p.Pos->FacingZ == fzAcross) {
      x = 200;
      z = 0;
      dy = jumping ? -150 : 0;
    } else {
      x = TruncSat(std::cos(Rad(k.QXSHOOT.NOTAGAGL)) * 1000.0L);
      z = TruncSat(std::sin(Rad(k.QXSHOOT.NOTAGAGL)) * 1000.0L);
      sign_z = p.Pos->FacingZ == fzNear ? -1 : 1;
      dy = jumping ? -TruncSat(Hypot(x, z) * std::tan(Rad(k.QXSHOOT.NOTAGJSAGLY))) : 0;
    }
    y = Abs(dy);
    const int32_t sy = dy < 0 ? -1 : 1;
    LimitJumpShotAngle(p, x, y, z, false, speed);
    dy = sy * y;
  }
  // DX always takes the thrower's facing sign; depth takes the aim's sign.
  bp.DX = Sat(static_cast<int64_t>(p.Pos->FacingSign()) * Abs(x));
  bp.DZ = Sat(static_cast<int64_t>(sign_z) * z);
  bp.DY = dy;
}

// The thrower turns to follow the shot (depth facing only for a shot mainly
// along the depth), and the ball leaves the hand facing the same way.
void TQXBall::TurnThrowerToShot(TQXPlayer& p) {
  TZahyou& bp = *Pos;
  if (bp.DX > 0) {
    p.Pos->SetFacingX(fxRight);
  } else if (bp.DX < 0) {
    p.Pos->SetFacingX(fxLeft);
  }
  // A tie between |DZ| and |DX| counts as facing across. A DX of 0 keeps the old x facing.
  p.Pos->SetFacingZ(Abs(bp.DZ) > Abs(bp.DX) ? (bp.DZ > 0 ? fzFar : fzNear) : fzAcross);
  bp.FacingX = p.Pos->FacingX;
  bp.FacingZ = p.Pos->FacingZ;
}

// Writes the ball's shot block from the chosen power. CurveRow is the level of rating 0 plus the
// special's curve bonus, clamped to 0 to 6; for example, level 4 plus bonus 3 gives 6. Drag is set
// when the attack scaled by percent reaches 9. The base velocity is copied from the ball, so
// aiming must already be done.
void TQXBall::FillShotBlock(TQXPlayer& p, bool jumping, bool have_target, const TShotPower& sp) {
  TQXBallRec& b = all_ob_tx_.BallRec;
  const TZahyou& bp = *Pos;
  const TQXConstBlock& k = K();
  const bool ordinary = sp.Kind <= skDashJump;
  const int32_t attack = sp.Attack;
  const int32_t percent = sp.Percent;
  const int special = sp.Special;
  b.SpinStep = 15;
  b.PowerRow = sp.Row;
  b.Attack = attack;
  b.CurveRow = ClampInt(
      Sat(static_cast<int64_t>(RatingToLevel(p.Ability != nullptr ? p.Ability->Ratings[0] : 0)) +
          sp.CurveBonus),
      0, 6);
  b.Special = static_cast<int8_t>(special);
  b.Frames = b.PierceCount = b.FirstPierceFrame = b.Phase172 = 0;
  b.BaseDX = bp.DX;
  b.BaseDY = bp.DY;
  b.BaseDZ = bp.DZ;
  b.Ordinary = ordinary ? 1 : 0;
  b.AttackPercent = percent;
  b.Drag = Pct(attack, percent) >= 9 ? 1 : 0;
  b.Sp10Phase = bpOutward;
  b.Sp10VStep = 0;
  b.JumpShot = jumping ? 1 : 0;
  b.AfterThrow[p.Side] = 0;

  // Caption of the thrower's side.
  if (ordinary || !have_target) {
    b.Caption[p.Side] = 255;
  } else if (percent == k.QXSHOOT.NSRATE) {
    b.Caption[p.Side] = -1;
  } else if (percent == k.QXSHOOT.NNSRATE) {
    b.Caption[p.Side] = -2;
  } else {
    b.Caption[p.Side] = special;
  }

  // Ground shots get THROUGHTIME frames of no-hit countdown; jump shots get none.
  b.NoHitCountdown = jumping ? 0 : k.QXSHOOT.THROUGHTIME;
  if (have_target && (b.AimSide == 0 || b.AimSide == 1)) {
    SetControlled(b.AimSide, b.AimMember);
  }
}

// Counts a shot only when it is aimed at an infielder, and only when both sides' results exist.
// Nice and special are told apart by percent. HoldTime adds whole sixties of PossessionLasted, so
// 150 adds 2. Both HoldTime and Passes wrap at 16 bits.
void TQXBall::CountShot(TQXPlayer& p, bool jumping, bool have_target, const TShotPower& sp) {
  TQXBallRec& b = all_ob_tx_.BallRec;
  const TQXConstBlock& k = K();
  const bool ordinary = sp.Kind <= skDashJump;
  const int32_t percent = sp.Percent;
  if (have_target && b.AimMember >= 0 && b.AimMember <= kLastInfielder) {
    TQXMatchResult* o = MatchResult(p.Side);
    TQXMatchResult* e = MatchResult(p.OtherSide);
    const bool nice = percent == k.QXSHOOT.NSRATE || percent == k.QXSHOOT.NNSRATE;
    if (o != nullptr && e != nullptr) {
      o->Shots += 1;
      e->OppShots += 1;
      if (!ordinary) {
        if (nice) {
          o->NiceShots += 1;
          e->OppNiceShots += 1;
        } else {
          o->SpecialShots += 1;
          e->OppSpecialShots += 1;
        }
      }
      if (jumping) {
        o->JumpShots += 1;
        e->OppJumpShots += 1;
      }
      if (p.Member > kLastInfielder) {
        o->OutfieldShots += 1;
        e->OppOutfieldShots += 1;
      }
      o->HoldTime = static_cast<uint16_t>(o->HoldTime + b.PossessionLasted / 60);
      o->Passes = static_cast<uint16_t>(o->Passes + b.PassCount);
    }
    // PassCount is reset for every counted shot, even when the results are missing.
    b.PassCount = 0;
  }
  // A shot with no target, or one aimed at an outfielder, ends possession.
  if (!have_target || b.AimMember > kLastInfielder) {
    Core().SetPossession(-1, false);
  }
}

void TQXBall::LaunchShot(TQXPlayer& p, bool jumping) {
  if (!BeginThrow(p, TQXBallState::kShot)) {
    return;
  }
  // A target exists when AimMember is not -1. The steps below run in a fixed order. Power comes
  // first, because aiming needs the speed and special. The thrower turns after aiming, because the
  // turn follows the velocity. The block is filled last, because it copies that velocity.
  const bool have_target = all_ob_tx_.BallRec.AimMember != -1;
  // Kind, attack, power row and speed.
  const TShotPower sp = ChooseShotPower(p, jumping, have_target);
  // Aim and velocity.
  AimShot(p, jumping, have_target, sp.Special, sp.Speed);
  TurnThrowerToShot(p);
  // The shot block and the caption of the thrower's side.
  FillShotBlock(p, jumping, have_target, sp);
  // Counters, for shots at infielders only.
  CountShot(p, jumping, have_target, sp);
}

// Starts the pass 1600 above the thrower. It then decides whether to force a to-target parabola
// with no jump pass. Infield-to-infield passes are always forced. So is a light jumper in the air
// passing to a receiver who is not a light jumper. Other passes are forced when the height gap,
// scaled by the pair involved, exceeds h. For example, X 3000 and Z 1500 give h = hypot(3000,
// 1000), about 3162.
void TQXBall::LaunchPass(TQXPlayer& p, bool jumping) {
  if (!BeginThrow(p, TQXBallState::kPass)) {
    return;
  }
  TBallCore& core = Core();
  TQXBallRec& b = all_ob_tx_.BallRec;
  TZahyou& bp = *Pos;
  const TQXConstBlock& k = K();
  bp.X = p.Pos->X;
  bp.Y = Sat(static_cast<int64_t>(p.Pos->Y) + 1600);
  bp.Z = p.Pos->Z;
  const TAimValues aim = AimPoint(p, false, false, false, false);
  const bool valid_receiver = ValidPlayer(b.ReceiverSide, b.ReceiverMember);
  TQXPlayer* recv = valid_receiver ? &PlayerAt(b.ReceiverSide, b.ReceiverMember) : nullptr;
  const int to = valid_receiver ? b.ReceiverMember : 0;
  const int from = p.Member;

  // A parabola to the target's height for short, steep or infield passes.
  const int32_t h = TruncSat(Hypot(aim.X, 2.0L * static_cast<long double>(aim.Z) / 3.0L));
  const int64_t yd = aim.Y;
  bool force = false;
  if (from <= kLastInfielder && to <= kLastInfielder) {
    force = true;
  } else if (p.Airborne() && p.Rec->LightJump != 0 && recv != nullptr &&
             recv->Rec->LightJump == 0) {
    force = true;
  } else if (from >= 4 && to >= 4) {
    force = std::abs(yd / 2) > h;
  } else if (from == 6 || to == 6) {
    force = std::abs(yd * k.QXPASS.PATGST14 / 100) > h;
  } else {
    force = std::abs(yd) > h;
  }
  bool jump = force ? false : jumping;
  int32_t gravity = 0;
  const TPassFlight f = PassParams(aim, jump, force, gravity);
  int32_t dy = f.DY;

  // The height the pass arrives at.
  const bool infield_recv = to <= 3;
  const int32_t a = infield_recv ? k.QXPASS.PATAGYI : k.QXPASS.PATAGYO;
  const int32_t bb = infield_recv ? k.QXPASS.JPATAGYI : k.QXPASS.JPATAGYO;
  const int32_t threshold = PassStandAimJumpY(k, GravityOption());
  const bool recv_grounded = recv == nullptr || !recv->Airborne();
  // If the receiver stands and the release height in hundredths is at least the threshold, the
  // arrival lift PATAGY or JPATAGY is added. Otherwise the pass is not a jump pass, and the lift
  // is reduced by the release height.
  if (recv_grounded && bp.Y / 100 >= threshold) {
    dy = Sat(static_cast<int64_t>(dy) + (jump ? bb : a));
  } else {
    jump = false;
    dy = Sat(static_cast<int64_t>(dy) + a - bp.Y / 100);
  }
  b.PassCountdown = f.Frames;
  b.PassByte253 = 0;
  // A light-jumping receiver uses PACANOJPY; otherwise the height comes from the gravity grade.
  const int32_t catch_y = (recv != nullptr && recv->Rec->LightJump != 0)
                              ? k.QXPASS.PACANOJPY
                              : PassCatchNoJumpY(k, GravityOption());
  // A pass released below the jump-catch height is caught standing.
  if (bp.Y < Sat(static_cast<int64_t>(catch_y) * 100)) {
    jump = false;
  }

  b.NoHitCountdown = k.QXPASS.THROUGHTIME;
  b.JumpPass = jump ? 1 : 0;
  b.PassRoute = static_cast<uint8_t>(aim.Route);
  b.PassGravity = gravity;
  // Clears the shot block bytes so that no leftover shot values ride on the pass; Special and
  // SpinStep are written after the clearing.
  std::memset(reinterpret_cast<uint8_t*>(&b) + kBallShotBlockOffset, 0, kBallShotBlockSize);
  b.Special = spNone;
  b.SpinStep = 10;
  bp.DX = Sat(static_cast<int64_t>(aim.SignX) * f.DX);
  bp.DZ = Sat(static_cast<int64_t>(aim.SignZ) * f.DZ);
  bp.DY = dy;

  // Control goes to the chosen defender when DefenderSide is a real side.
  if (b.DefenderSide == 0 || b.DefenderSide == 1) {
    SetControlled(b.DefenderSide, b.DefenderMember);
  }
  // The landing is predicted only after the velocity and gravity are set.
  core.PredictLanding(gravity);
  TQXTeam& own = p.OwnTeam();
  // The passer's team picks a new receiver, excluding the passer himself.
  own.PickReceiver(-1, p.Member, false);
  own.Rec().ReceiverSwitch = 0;
  PlayBallSound(kPassSound, true);
}

}  // namespace qx
