// The ball's per-frame step: timers and picture, flight, floor, ceiling and
// walls, landing prediction and zones, possession and the looping sound.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/int_math.h"
#include "match/ball_core.h"
#include "match/ball_math.h"
#include "match/court.h"
#include "match/match_math.h"
#include "match/snapshot_ranges.h"
#include "sound_input/sound_service.h"

namespace qx {

using namespace ballmath;

namespace {

// Spin grows by SpinStep each frame and wraps to 0 on reaching this value; with a step of 100, for
// example, 750 is capped at 800 and then restarts at 0.
constexpr int32_t kSpinFull = 800;
// AccelerateByState clamps DY to this after every state's change, so no ball falls faster than 8
// pixels a frame.
constexpr int32_t kMaxFall = -800;    // fastest fall, 1/100 pixel per frame
// PredictLanding pulls a landing point outside this rectangle (X 9000..42200, Z 2600..8800) back
// along the flight line to its edge, giving InnerX and InnerZ.
constexpr int32_t kInnerLeft = 9000;  // the catchable inner court
constexpr int32_t kInnerRight = 42200;
constexpr int32_t kInnerNear = 2600;
constexpr int32_t kInnerFar = 8800;
// DropBallAtCentre serves from this height and depth: side 0 starts kServeOffset left of the
// centre line, side 1 that far right, and -1 on the line itself.
constexpr int32_t kServeHeight = 21600;
constexpr int32_t kServeZ = 5600;
constexpr int32_t kServeOffset = 8000;
// Played on every frame the ball is pushed back up to the floor, whether it rebounds there or
// stops.
constexpr int32_t kFloorSound = 12;

// Picture kinds 0..8: eight cells shown 6 frames each over 48 frames; a hold
// kind keeps its eighth cell once the shot has flown 48 frames.
struct PictureKind {
  // Cell numbers for the drawer; 255 marks a frame in which the ball is hidden.
  int32_t cells[8];
  bool hold;
};
// Indexed by the special record's Picture field. The cell is cells[(Frames % 48) / 6], so Frames
// 20 shows cells[3], and Frames 50 shows cells[0] unless the kind holds, in which case it shows
// cells[7].
constexpr PictureKind kPictures[9] = {
    {{0, 0, 0, 0, 0, 0, 0, 0}, false},         {{4, 4, 4, 4, 4, 4, 4, 4}, false},
    {{3, 0, 3, 3, 3, 3, 3, 3}, true},          {{3, 0, 3, 0, 3, 0, 3, 0}, false},
    {{1, 2, 1, 2, 1, 2, 1, 2}, false},         {{0, 5, 6, 7, 8, 7, 6, 5}, false},
    {{0, 255, 0, 255, 0, 255, 0, 255}, true},  {{0, 9, 10, 11, 12, 12, 12, 12}, true},
    {{13, 13, 13, 13, 13, 13, 13, 13}, false},
};

// The point where the line from the ball (a0, b0) to the landing point
// (a1, b1) crosses a = at, as its b coordinate: the share of the way is
// |a0 - at| x 100 div |a0 - a1| per cent. `keep` when the ball is already at
// the landing coordinate.
int32_t AlongLine(int32_t a0, int32_t a1, int32_t at, int32_t b0, int32_t b1, int32_t keep) {
  // Example: a ball at X 20000 landing at 4000 crosses X 9000. The span is 16000 and the share is
  // 11000*100/16000 = 68 per cent after truncation, so the result lies 68 per cent of the way from
  // b0 to b1.
  const int64_t span = std::abs(static_cast<int64_t>(a0) - a1);
  if (span == 0) {
    return keep;
  }
  const int64_t pc = std::abs(static_cast<int64_t>(a0) - at) * 100 / span;
  return Sat(b0 + (static_cast<int64_t>(b1) - b0) * pc / 100);
}

// kRight and any other value map to kLeft.
TPadDir Opposite(TPadDir d) {
  switch (d) {
    case TPadDir::kUp:
      return TPadDir::kDown;
    case TPadDir::kDown:
      return TPadDir::kUp;
    case TPadDir::kLeft:
      return TPadDir::kRight;
    default:
      return TPadDir::kLeft;
  }
}

}  // namespace

// Rows outside the table read as a static value-initialised row, so callers see 0 in every column
// instead of indexing past the span.
const TQXRankRow& TBallCore::RankRow(int row) const {
  static const TQXRankRow kZero{};
  if (row < 0 || static_cast<size_t>(row) >= l_.RankTable.size()) {
    return kZero;
  }
  return l_.RankTable[row];
}

// The bounds check is also the ordinary-shot test. Any Special outside the table, negative or too
// large, gives null, and callers then fall back to rank rows.
const TQXShotRec* TBallCore::SpecialRec() const {
  const int s = l_.Rec->Special;
  if (s < 0 || static_cast<size_t>(s) >= l_.ShotTable.size()) {
    return nullptr;
  }
  return &l_.ShotTable[s];
}

// Bad indexes and non-special shots both read 0.
int32_t TBallCore::ShotParam(int k) const {
  const TQXShotRec* r = SpecialRec();
  if (r == nullptr || k < 0 || k >= kShotParamCount) {
    return 0;
  }
  return r->Param[k];
}

// ShotSpeed 2 is neutral, and each step away from it shifts the percentage by 25, so 3 gives +25
// and 0 gives -50. Without an option record the neutral 2 is used.
int32_t TBallCore::ScaleBallSpeed(int32_t v) const {
  const int32_t opt = l_.Option != nullptr ? l_.Option->ShotSpeed : 2;
  return ScaleShotSpeed(K(), v, (opt - 2) * 25);
}

void TBallCore::Init() {
  TQXBallRec& r = Rec();
  Pos().Clear();
  // The whole record starts afresh, so that peers with different histories
  // begin a match with identical ball records.
  const uint32_t link = r.PosLink;
  // PosLink survives the wipe. Every other field is then set to its idle value, where -1 means no
  // player, side or sound.
  std::memset(&r, 0, sizeof(r));
  r.PosLink = link;
  r.HolderSide = r.HolderMember = -1;
  r.ThrowerSide = r.ThrowerMember = -1;
  r.AimSide = r.AimMember = -1;
  r.Special = spNone;
  r.ReceiverSide = r.ReceiverMember = -1;
  r.OutfieldTarget = -1;
  r.PassCountdown = -1;
  r.DefenderSide = r.DefenderMember = -1;
  r.FoundSide = r.FoundMember = -1;
  r.Caption[0] = r.Caption[1] = 255;  // no caption
  r.LoopSound = -1;
  r.PossessionSide = -1;
  // Filling with 0xFF makes every Trail field -1, Countdown included, so the first shot frame's
  // decrement leaves it below 1 and a sample is taken at once.
  std::memset(&r.Trail, 0xFF, sizeof(r.Trail));
  r.AfterThrow[0] = -1;
  r.AfterThrow[1] = -1;
  // The state goes through SetBallState, which also clears the holder, prediction and weak-bounce
  // fields, before the position is placed.
  SetBallState(TQXBallState::kLoose, true);
  Pos().X = kCourtCentreX;
  Pos().Y = 0;
  Pos().Z = kServeZ;
  Pos().DX = Pos().DY = Pos().DZ = 0;
  // Forced so that the possession clock is loaded from the option.
  SetPossession(0, true);
}

void TBallCore::Update() {
  TQXBallRec& r = Rec();
  // After the result the ball is re-served over the centre line every frame, and nothing else
  // runs.
  if (r.Phase == mpAfterResult) {
    DropBallAtCentre(-1);
    return;
  }
  if (r.Phase == mpDemoEnd) {
    // In the demo ending, the first two frames after the whistle only re-serve the ball. Later
    // frames restart the spin from 0 and then run the normal step.
    if (r.SinceWhistle < 2) {
      DropBallAtCentre(-1);
      return;
    }
    r.Spin = 0;
  }
  // The order matters. Flight runs before the zones because UpdateLandingZones reads the LandX and
  // LandZ that the prediction writes. The loop sound comes last so that it is panned from this
  // frame's position.
  StepTimers();
  FlyBall();
  UpdateLandingZones();
  // Possession time runs only in normal play.
  if (r.Phase == mpPlay) {
    PossessionTimer();
  }
  UpdateLoopSound();
}

void TBallCore::StepTimers() {
  TQXBallRec& r = Rec();
  const TQXBallState st = State();
  for (int s = 0; s < 2; ++s) {
    // While a shot flies, the thrower's side keeps its after-throw counter frozen. Other running
    // counters step toward 60 and return to idle (-1) once they reach it.
    if (st == TQXBallState::kShot && r.ThrowerSide == s) {
      continue;
    }
    if (r.AfterThrow[s] != -1) {
      Toward(r.AfterThrow[s], 60, 1);
      if (r.AfterThrow[s] == 60) {
        r.AfterThrow[s] = -1;
      }
    }
  }
  auto spin = [&r] {
    // Example with a step of 100: 750 becomes min(850, 800) = 800, which wraps to 0. A negative
    // step that takes the spin below 0 also wraps it to 0.
    r.Spin = static_cast<int32_t>(Min64(static_cast<int64_t>(r.Spin) + r.SpinStep, kSpinFull));
    if (r.Spin >= kSpinFull || r.Spin < 0) {
      r.Spin = 0;
    }
  };
  // Stopped, held, loose and passed balls show cell 0, stay visible and carry no special number.
  auto plain = [&r] {
    r.Cell = 0;
    r.Hidden = 0;
    r.Special = spNone;
  };
  switch (st) {
    case TQXBallState::kStopped:
    case TQXBallState::kHeld:
      plain();
      break;
    case TQXBallState::kLoose:
      plain();
      spin();
      break;
    case TQXBallState::kPass:
      plain();
      spin();
      // FindHitPlayer tests the target side only once NoHitCountdown is 0. A PassCountdown of -1
      // means that countdown is not running.
      Toward(r.NoHitCountdown, 0, 1);
      if (r.PassCountdown != -1) {
        Toward(r.PassCountdown, 0, 1);
      }
      break;
    case TQXBallState::kShot: {
      spin();
      // Frames counts the shot's flight; it drives the picture and is recorded at the first
      // pierce.
      Inc(r.Frames);
      Toward(r.NoHitCountdown, 0, 1);
      const TQXShotRec* sr = SpecialRec();
      // An ordinary shot has no picture kind and shows cell 0.
      if (sr == nullptr) {
        r.Cell = 0;
        r.Hidden = 0;
        break;
      }
      const int32_t kind = sr->Picture;
      if (kind < 0 || kind > 8) {
        r.Cell = 0;
      } else {
        const PictureKind& pk = kPictures[kind];
        // A hold kind keeps its eighth cell from frame 48 on. The idx<0 guard covers a negative
        // Frames, whose remainder is negative.
        const int idx = (pk.hold && r.Frames >= 48) ? 7 : static_cast<int>((r.Frames % 48) / 6);
        r.Cell = pk.cells[idx < 0 ? 0 : idx];
      }
      // A cold special that is falling while showing cell 4 shows cell 1 instead.
      if (r.Special == spCold && Pos().DY < 0 && r.Cell == 4) {
        r.Cell = 1;
      }
      // Cell 255 hides the ball instead of drawing a cell.
      r.Hidden = r.Cell == 255 ? 1 : 0;
      break;
    }
  }
}

void TBallCore::AccelerateByState() {
  TQXBallRec& r = Rec();
  TZahyou& p = Pos();
  const TQXConstBlock& k = K();
  // Velocity changes by state before the move, and kStopped zeroes it every frame.
  switch (State()) {
    case TQXBallState::kStopped:
      StopBall();
      break;
    case TQXBallState::kHeld:
      break;
    case TQXBallState::kShot: {
      // RunPattern can change the state or place the ball itself, so the state is read again
      // before curving.
      RunPattern();
      const TQXShotRec* sr = SpecialRec();
      if (State() == TQXBallState::kShot && (sr == nullptr || sr->Curve != 0)) {
        // Only a human thrower on side 0 or 1 steers. Steering applies to ordinary shots and to
        // specials whose Curve is non-zero.
        if ((r.ThrowerSide == 0 || r.ThrowerSide == 1) && !l_.Peers->IsCpuSide(r.ThrowerSide)) {
          CurveControl();
        }
      }
      break;
    }
    case TQXBallState::kPass:
      // A pass falls with its own gravity, and a loose ball falls with BWGRV converted from its
      // scaled form.
      p.DY = Sat(static_cast<int64_t>(p.DY) - r.PassGravity);
      break;
    case TQXBallState::kLoose:
      p.DY = Sat(static_cast<int64_t>(p.DY) - UnscaleSpeed(k, k.QXB.BWGRV));
      break;
  }
  // The clamp applies in every state, a held ball included.
  p.DY = Max(p.DY, kMaxFall);
}

void TBallCore::HitFloorOrCeiling() {
  TQXBallRec& r = Rec();
  TZahyou& p = Pos();
  const TQXConstBlock& k = K();
  // Below the floor, Y is clamped and PredictionMade is cleared so that the next flight gets a new
  // prediction. The fall is then limited to BWMAXDY before the bounce rules run.
  if (p.Y < 0) {
    p.Y = 0;
    r.PredictionMade = 0;
    p.DY = Max(p.DY, -k.QXB.BWMAXDY);
    const TQXBallState st = State();
    if (st == TQXBallState::kShot) {
      // A shot always rebounds off the floor and comes loose.
      ReboundShot();
      SetBallState(TQXBallState::kLoose, false);
    } else if ((st == TQXBallState::kPass || st == TQXBallState::kLoose) && p.DY < -k.QXB.BWENDDY) {
      // Example: DY -600 with BWABSDY 100 becomes 500 upward, while DX and DZ keep BWABSDX and
      // BWABSDZ per cent. Only falls faster than BWENDDY bounce.
      p.DY = -(p.DY + k.QXB.BWABSDY);
      p.DX = Pct(p.DX, k.QXB.BWABSDX);
      p.DZ = Pct(p.DZ, k.QXB.BWABSDZ);
      if (st != TQXBallState::kLoose) {
        SetBallState(TQXBallState::kLoose, false);
      }
      // WeakBounce, set by DropBallAtCentre, cuts the first bounce to a third and is then cleared.
      if (r.WeakBounce != 0) {
        p.DY /= 3;
        r.WeakBounce = 0;
      }
    } else {
      // A slow landing stops the ball. The zone and possession are decided only on the frame it
      // first stops.
      StopBall();
      if (st != TQXBallState::kStopped) {
        SetBallState(TQXBallState::kStopped, false);
        LandingZone();
      }
    }
    PlayBallSound(kFloorSound, false);
  } else if (State() != TQXBallState::kPass) {
    // CEILING is in pixels and Y in 1/100 pixel, hence the factor. Passes never meet the ceiling.
    const int32_t ceiling = Sat(static_cast<int64_t>(k.QXB.CEILING) * 100);
    if (p.Y >= ceiling) {
      p.Y = ceiling;
      // Meteor and lob shots slide along the ceiling. Other flying balls lose all speed and come
      // loose, and a loose ball is only clamped.
      const bool exempt =
          State() == TQXBallState::kShot && (r.Special == spMeteor || r.Special == spLob);
      if (!exempt && State() != TQXBallState::kLoose) {
        StopBall();
        SetBallState(TQXBallState::kLoose, false);
      }
    }
  }
}

void TBallCore::HitWalls() {
  TZahyou& p = Pos();
  // Walls: a side wall (x limit) also stops a rising ball; any wall leaves it loose.
  auto side_wall = [&](int32_t limit) {
    // X and Z are checked separately, so in a corner the ball can bounce off two walls in one
    // frame.
    p.X = limit;
    BounceOffWalls(false);
    if (p.DY > 0) {
      p.DY = 0;
    }
    SetBallState(TQXBallState::kLoose, false);
  };
  if (p.X > kCourtLength) {
    side_wall(kCourtLength);
  } else if (p.X < 0) {
    side_wall(0);
  }
  if (p.Z > kCourtDepth) {
    p.Z = kCourtDepth;
    // The Z limits use the end-wall percentages.
    BounceOffWalls(true);
    SetBallState(TQXBallState::kLoose, false);
  } else if (p.Z < 0) {
    p.Z = 0;
    BounceOffWalls(true);
    SetBallState(TQXBallState::kLoose, false);
  }
}

// Shots predict every frame, and passes and loose balls once per flight. A stopped or held ball
// lands where it is.
void TBallCore::PredictByState() {
  TQXBallRec& r = Rec();
  TZahyou& p = Pos();
  const TQXConstBlock& k = K();
  switch (State()) {
    case TQXBallState::kShot:
      PredictShotLanding();
      break;
    case TQXBallState::kPass:
      PredictLanding(r.PassGravity);
      break;
    case TQXBallState::kLoose:
      PredictLanding(UnscaleSpeed(k, k.QXB.BWGRV));
      break;
    default:
      r.Predicted = 1;
      r.LandX = p.X;
      r.LandZ = p.Z;
      break;
  }
}

void TBallCore::FlyBall() {
  TQXBallRec& r = Rec();
  TZahyou& p = Pos();
  // Extras are cleared every frame, so a curve shifts the ball only on frames in which
  // CurveControl sets them. They move the position without entering DX, DY or DZ.
  r.ExtraX = r.ExtraZ = r.ExtraY = 0;
  moved_ = false;
  AccelerateByState();
  // moved_ lets a special pattern place the ball itself, which skips the velocity step.
  if (!moved_) {
    p.X = Sat(static_cast<int64_t>(p.X) + p.DX + r.ExtraX);
    p.Y = Sat(static_cast<int64_t>(p.Y) + p.DY + r.ExtraY);
    p.Z = Sat(static_cast<int64_t>(p.Z) + p.DZ + r.ExtraZ);
  }

  // A held ball skips the floor, ceiling and walls.
  if (State() != TQXBallState::kHeld) {
    HitFloorOrCeiling();
    HitWalls();
  }
  // Prediction runs after the collisions, so it starts from the corrected position and velocity.
  PredictByState();
  SampleTrail();
}

void TBallCore::SampleTrail() {
  TQXBallRec& r = Rec();
  TQXBallTrail& t = r.Trail;
  // Outside a shot the trail is wiped, so each shot starts with an empty history.
  if (State() != TQXBallState::kShot) {
    std::memset(&t, 0xFF, sizeof(t));  // every field -1
    return;
  }
  t.Countdown -= 1;
  if (t.Countdown > 0) {
    return;
  }
  // One sample is taken every four frames; slot 0 holds the newest of four and slot 3 the oldest.
  t.Countdown = 4;
  for (int i = 3; i > 0; --i) {
    t.X[i] = t.X[i - 1];
    t.Y[i] = t.Y[i - 1];
    t.Z[i] = t.Z[i - 1];
    t.Spin[i] = t.Spin[i - 1];
  }
  t.X[0] = Pos().X;
  t.Y[0] = Pos().Y;
  t.Z[0] = Pos().Z;
  t.Spin[0] = r.Spin;
}

void TBallCore::ReboundShot() {
  TQXBallRec& r = Rec();
  TZahyou& p = Pos();
  const TQXConstBlock& k = K();
  // The rebound keeps the horizontal direction and rebuilds the velocity with length s.
  const long double h = Hypot(p.DX, p.DZ);
  if (h == 0) {
    // Without horizontal motion the fall is simply reflected.
    p.DY = -p.DY;
    return;
  }
  long double a = std::fabs(static_cast<long double>(p.DY));
  const int32_t min_pct = k.QXB.BWMINDYPERDX;
  // The ratio is truncated before it is scaled, so anything flatter than 45
  // degrees is lifted to the least climb.
  if (static_cast<int64_t>(TruncSat(a / h)) * 100 < min_pct) {
    // Example: DX 300 and DZ 400 give h 500, and DY -200 gives a 200. a/h truncates to 0, so with
    // BWMINDYPERDX 50 the climb becomes 500*50/100 = 250.
    a = static_cast<long double>(static_cast<int64_t>(TruncSat(h)) * min_pct) / 100.0L;
  }
  const long double t = Hypot(h, a);
  int32_t power = 0;
  // A special brings its own rebound speed, and an ordinary shot uses its power row.
  if (const TQXShotRec* sr = SpecialRec()) {
    power = sr->ReboundSpeed;
  } else {
    power = RankRow(r.PowerRow).Col[kRankFloorReboundSpeed];
  }
  const long double s = ScaleSpeed(k, power);
  if (t == 0) {
    p.DY = 0;
    return;
  }
  // Splitting s by h/t and a/t points the new velocity upward at the slope a:h, whatever the sign
  // of DY was before.
  const int32_t kk = TruncSat(s * h / t);
  p.DY = TruncSat(a * s / t);
  p.DX = TruncSat(p.DX * static_cast<long double>(kk) / h);
  p.DZ = TruncSat(p.DZ * static_cast<long double>(kk) / h);
}

void TBallCore::BounceOffWalls(bool end_wall) {
  TZahyou& p = Pos();
  const TConstB& b = K().QXB;
  int32_t xdx = b.XWALLABSDX, xdz = b.XWALLABSDZ, zdx = b.ZWALLABSDX, zdz = b.ZWALLABSDZ;
  // The wall percentages come from one of three height bands: below LOWALLHIGHT, above
  // HIWALLHIGHT, or between them.
  if (p.Y < Sat(static_cast<int64_t>(b.LOWALLHIGHT) * 100)) {
    xdx = b.XWALLABSDXLO;
    xdz = b.XWALLABSDZLO;
    zdx = b.ZWALLABSDXLO;
    zdz = b.ZWALLABSDZLO;
  } else if (p.Y > Sat(static_cast<int64_t>(b.HIWALLHIGHT) * 100)) {
    xdx = b.XWALLABSDXHI;
    xdz = b.XWALLABSDZHI;
    zdx = b.ZWALLABSDXHI;
    zdz = b.ZWALLABSDZHI;
  }
  if (!end_wall) {
    // The negated percentage turns back DX at an X wall, or DZ at a Z wall, while the other
    // component keeps its share.
    p.DX = Pct(p.DX, -xdx);
    p.DZ = Pct(p.DZ, xdz);
  } else {
    p.DX = Pct(p.DX, zdx);
    p.DZ = Pct(p.DZ, -zdz);
  }
}

void TBallCore::PredictLanding(int32_t g) {
  TQXBallRec& r = Rec();
  const TZahyou& p = Pos();
  // PredictionMade limits the prediction to once per flight, until a floor contact or a state
  // change clears it.
  if (r.PredictionMade != 0 || g <= 0) {
    return;
  }
  const int64_t dy = p.DY;
  // t1 is the number of frames left to the peak, zero or negative once the ball falls. peak is the
  // top of the arc, and frames is the fall time from the peak less the frames already past it.
  const int64_t t1 = dy / g;
  int64_t peak;
  if (dy <= 0) {
    peak = p.Y + (t1 * t1 * g) / 2;
  } else {
    peak = p.Y + (dy * dy) / (2 * static_cast<int64_t>(g));
  }
  const long double q = MaxL(0.0L, 2.0L * static_cast<long double>(peak) / g);
  const int64_t frames = static_cast<int64_t>(TruncSat(std::sqrt(q))) + t1;
  // Example: Y 10000, DY 400 and g 40 give t1 10 and peak 10000 + 160000/80 = 12000. Then q is
  // 600, whose root truncates to 24, so frames is 34 and LandX = X + 34*DX, kept on the court.
  r.LandX = static_cast<int32_t>(std::clamp<int64_t>(p.DX * frames + p.X, 0, kCourtLength));
  r.LandZ = static_cast<int32_t>(std::clamp<int64_t>(p.DZ * frames + p.Z, 0, kCourtDepth));

  r.InnerX = r.LandX;
  r.InnerZ = r.LandZ;
  r.InnerMoved = 0;
  // The X edge is applied first. A Z correction then recomputes InnerX along the line toward the
  // original landing point and overrides the first result.
  if (r.LandX < kInnerLeft || r.LandX > kInnerRight) {
    r.InnerX = r.LandX < kInnerLeft ? kInnerLeft : kInnerRight;
    r.InnerZ = AlongLine(p.X, r.LandX, r.InnerX, p.Z, r.LandZ, r.InnerZ);
    r.InnerMoved = 1;
  }
  if (r.LandZ > kInnerFar || r.LandZ < kInnerNear) {
    r.InnerZ = r.LandZ > kInnerFar ? kInnerFar : kInnerNear;
    r.InnerX = AlongLine(p.Z, r.LandZ, r.InnerZ, p.X, r.LandX, r.InnerX);
    r.InnerMoved = 1;
  }
  r.Predicted = 1;
  r.PredictionMade = 1;
}

void TBallCore::PredictShotLanding() {
  TQXBallRec& r = Rec();
  const TZahyou& p = Pos();
  r.LandX = p.X;
  r.LandZ = p.Z;
  // A shot is predicted as a straight line that includes this frame's extras. A special without
  // curve uses its stored base velocity instead.
  int64_t vx = static_cast<int64_t>(p.DX) + r.ExtraX;
  int64_t vy = static_cast<int64_t>(p.DY) + r.ExtraY;
  int64_t vz = static_cast<int64_t>(p.DZ) + r.ExtraZ;
  const TQXShotRec* sr = SpecialRec();
  if (sr != nullptr && sr->Curve == 0) {
    vx = r.BaseDX;
    vy = r.BaseDY;
    vz = r.BaseDZ;
  }
  if (vy < 0) {
    r.Predicted = 1;
    // Only a descending shot gets a landing point: at Y 6000 and vy -300 it lands in 20 frames. A
    // rising shot leaves Predicted at 0 and the landing point at the ball.
    const int64_t frames = p.Y / -vy;
    // A ball falling very slowly lands far away; the point is only compared with places on
    // the court, and kept where a snapshot may carry it.
    r.LandX = static_cast<int32_t>(
        std::clamp<int64_t>(p.X + vx * frames, -kSnapshotMagnitude, kSnapshotMagnitude));
    r.LandZ = static_cast<int32_t>(
        std::clamp<int64_t>(p.Z + vz * frames, -kSnapshotMagnitude, kSnapshotMagnitude));
  } else {
    r.Predicted = 0;
  }
}

int32_t TBallCore::OutfieldReach(int side, int member, int column) const {
  // The reach values are the two columns of the outfielder's reach group.
  const TQXRankRow& row = l_.Peers->PlayerRankRow(side, member, raReach);
  return row.Col[kRankReachFirst + column];
}

int TBallCore::ZoneOf(int32_t a, int32_t b, int32_t c, int& owner) const {
  const TQXBallRec& r = *l_.Rec;
  // The zone comes from the record's landing point, not from the arguments; a, b and c only widen
  // the bands.
  const int half = r.LandX <= kCourtCentreX ? 0 : 1;
  // xs measures from the court end of the landing half, which is 0 for half 0 and kCourtLength for
  // half 1.
  const int64_t xs = half == 0 ? r.LandX : static_cast<int64_t>(kCourtLength) - r.LandX;
  int zone;
  if (r.LandZ <= static_cast<int64_t>(kSideLineFar) + a) {
    zone = 5;
  } else if (r.LandZ >= static_cast<int64_t>(kSideLineNear) - b) {
    // Zone 5 is at or below kSideLineFar + a and zone 4 at or above kSideLineNear - b. Zone 6 is a
    // band whose limit grows with LandZ.
    zone = 4;
  } else if (xs < (static_cast<int64_t>(r.LandZ) - kSideLineFar) * 10 / 33 + c + 7400) {
    zone = 6;
  } else {
    zone = 0;
  }
  // Zone 0 belongs to the half's own side and every other zone to the opposite side; for example,
  // zone 5 in half 0 is owned by side 1.
  owner = zone == 0 ? half : 1 - half;
  return zone;
}

void TBallCore::UpdateLandingZones() {
  TQXBallRec& r = Rec();
  const int half = r.LandX <= kCourtCentreX ? 0 : 1;
  for (int s = 0; s < 2; ++s) {
    int32_t a = 0, b = 0, c = 0;
    // Members 5, 4 and 6 widen the zones by their reach (pixels times 100). This happens only for
    // a stopped ball, and only for the side opposite the landing half.
    if (State() == TQXBallState::kStopped && s == 1 - half) {
      a = Sat(static_cast<int64_t>(OutfieldReach(s, 5, 1)) * 100);
      b = Sat(static_cast<int64_t>(OutfieldReach(s, 4, 1)) * 100);
      c = Sat(static_cast<int64_t>(OutfieldReach(s, 6, 0)) * 100);
    }
    int owner = 0;
    r.ReachZone[s] = ZoneOf(a, b, c, owner);
    r.ReachOwner[s] = owner;
  }
  int owner = 0;
  // LandZone and LandOwner use the zones without any widening.
  r.LandZone = ZoneOf(0, 0, 0, owner);
  r.LandOwner = owner;
}

void TBallCore::LandingZone() {
  int owner = 0;
  ZoneOf(0, 0, 0, owner);
  // Possession is not forced, so the clock keeps running when the owner already had the ball.
  SetPossession(owner, false);
}

void TBallCore::PossessionTimer() {
  TQXBallRec& r = Rec();
  const int side = r.PossessionSide;
  // Possession -1, nobody, runs no clock.
  if (side != 0 && side != 1) {
    return;
  }
  // Only while the side has a player in control does its clock run.
  if (l_.Peers->TeamRec(side).Controlled < 0) {
    return;
  }
  Inc(r.PossessionLasted);
  // PossessionLeft 0 means no limit. With BallTime 2 it starts at 600. When it runs out, the ball
  // is served over the other side's half and possession is cleared until a landing decides it.
  if (r.PossessionLeft != 0) {
    Toward(r.PossessionLeft, 0, 1);
    if (r.PossessionLeft == 0) {
      DropBallAtCentre(1 - side);
      SetPossession(-1, false);
    }
  }
}

void TBallCore::SetPossession(int side, bool force) {
  TQXBallRec& r = Rec();
  if (!force && r.PossessionSide == side) {
    return;
  }
  r.PossessionSide = side;
  // A negative BallTime counts as 0, which means no limit. Side -1 is accepted and clears
  // possession.
  const int32_t units = l_.Option != nullptr ? Max(l_.Option->BallTime, 0) : 0;
  r.PossessionLeft = Sat(static_cast<int64_t>(units) * 300);
  r.PossessionLasted = 0;
}

void TBallCore::DropBallAtCentre(int side) {
  TQXBallRec& r = Rec();
  TZahyou& p = Pos();
  p.Clear();
  r.StartCountdown = 0;
  // WeakBounce is set after SetBallState because that call clears it.
  SetBallState(TQXBallState::kLoose, true);
  r.WeakBounce = 1;
  // Side -1 parks the ball over the centre line itself.
  p.X = side == -1 ? kCourtCentreX : kCourtCentreX + (2 * side - 1) * kServeOffset;
  // Example: side 0 starts kServeOffset left of kCourtCentreX and side 1 that far right.
  p.Z = kServeZ;
  p.Y = kServeHeight;
  p.DX = p.DY = p.DZ = 0;
}

void TBallCore::StopBall() {
  Pos().DX = 0;
  Pos().DY = 0;
  Pos().DZ = 0;
}

void TBallCore::SetBallState(TQXBallState state, bool flag) {
  TQXBallRec& r = Rec();
  const TQXBallState old = State();
  // Every change drops the holder, so SetHolder writes the holder after this call. PredictionMade
  // and WeakBounce are cleared too.
  r.HolderSide = -1;
  r.HolderMember = -1;
  r.PredictionMade = 0;
  r.WeakBounce = 0;
  TBallPeers& peers = *l_.Peers;
  switch (state) {
    case TQXBallState::kStopped:
      // Stopping asks both sides to pick a controlled player and rebuild on every call, even when
      // the ball is already stopped.
      for (int s = 0; s < 2; ++s) {
        peers.PickControlled(s);
        peers.TeamRec(s).RebuildReq = 1;
      }
      break;
    case TQXBallState::kHeld:
      // Held and loose states notify the teams only on entering the state.
      if (old != TQXBallState::kHeld) {
        peers.TeamRec(0).RebuildReq = 1;
        peers.TeamRec(1).RebuildReq = 1;
      }
      break;
    case TQXBallState::kShot:
      // A new shot zeroes the record's shot block, placed by kBallShotBlockOffset and
      // kBallShotBlockSize.
      std::memset(reinterpret_cast<uint8_t*>(&r) + kBallShotBlockOffset, 0, kBallShotBlockSize);
      break;
    case TQXBallState::kPass:
      // When flag is set, a pass asks its target side to rebuild.
      if (flag && (r.TargetSide == 0 || r.TargetSide == 1)) {
        peers.TeamRec(r.TargetSide).RebuildReq = 1;
      }
      break;
    case TQXBallState::kLoose:
      if (old != TQXBallState::kLoose) {
        for (int s = 0; s < 2; ++s) {
          peers.PickControlled(s);
          peers.TeamRec(s).RebuildReq = 1;
        }
      }
      break;
  }
  // The state is written last so that the switch above compares against the old one.
  r.State = static_cast<uint8_t>(state);
}

void TBallCore::SetHolder(int side, int member) {
  TQXBallRec& r = Rec();
  TBallPeers& peers = *l_.Peers;
  // Both teams' hand-over counts restart with every new holder.
  peers.TeamRec(0).HandOverCount = 0;
  peers.TeamRec(1).HandOverCount = 0;
  const int other = 1 - side;
  const uint8_t other_kind = peers.TeamRec(other).FormKind;
  // The other side builds a defence unless its formation is already a defence kind. A holder past
  // the infielders makes its side build an offence unless it is already in one.
  if (other_kind < fkDefence || other_kind > fkLastDefence) {
    peers.BuildDefence(other);
  }
  if (member > kLastInfielder && peers.TeamRec(side).FormKind != fkOffence) {
    peers.BuildOffence(side);
  }
  // When the ball was a pass and the catcher is not on the target side, the target side gets
  // POSITV and drops its rebuild request. Otherwise the thrower's side rebuilds.
  if (State() == TQXBallState::kPass) {
    const int target = r.TargetSide;
    if (side != target) {
      if (target == 0 || target == 1) {
        peers.TeamRec(target).FormTimer = K().QXNAIYA.POSITV;
        peers.TeamRec(target).RebuildReq = 0;
      }
    } else if (r.ThrowerSide == 0 || r.ThrowerSide == 1) {
      peers.TeamRec(r.ThrowerSide).RebuildReq = 1;
    }
  }
  StopBall();
  SetBallState(TQXBallState::kHeld, true);
  // Written after SetBallState, which clears the holder. The holder also becomes the thrower, and
  // the other side becomes the target.
  r.HolderSide = r.ThrowerSide = side;
  r.HolderMember = r.ThrowerMember = member;
  r.TargetSide = 1 - side;
}

void TBallCore::CurveControl() {
  TQXBallRec& r = Rec();
  const TZahyou& p = Pos();
  const TQXConstBlock& k = K();
  const int side = r.ThrowerSide;
  if (side != 0 && side != 1) {
    return;
  }
  const int32_t lag = k.QXSHOOT.CRVLAG;
  const TQXRankRow& row = RankRow(r.CurveRow);
  // axis1 means Z is the main direction (|DX| <= |DZ|). pull is the pad direction chosen by the
  // sign of that main component.
  const bool axis1 = Abs(p.DX) <= Abs(p.DZ);
  const TPadDir pull = axis1 ? (p.DZ > 0 ? TPadDir::kDown : TPadDir::kUp)
                             : (p.DX > 0 ? TPadDir::kLeft : TPadDir::kRight);
  const long double h = Hypot(p.DX, p.DZ);

  // Vertical: pulling back lifts the shot, pushing on drops it.
  const int32_t vsign = StepCurveHold(r.CurveHoldY, pull, lag) ? 1 : -1;
  // ExtraY applies only on frames in which the hold counter has reached CRVLAG.
  if (Abs(r.CurveHoldY) == lag) {
    r.ExtraY = TruncSat(static_cast<long double>(vsign) * row.Col[kRankCurveRise]);
  }

  // Lateral: a ball without horizontal speed has no side to be pushed to.
  if (h == 0) {
    return;
  }
  // (nx, nz) is the unit vector at right angles to the horizontal motion. Holding the other
  // direction, or nothing, flips it.
  long double nx = p.DZ / h;
  long double nz = -p.DX / h;
  const TPadDir step = axis1 ? (nx <= 0 ? TPadDir::kLeft : TPadDir::kRight)
                             : (nz <= 0 ? TPadDir::kDown : TPadDir::kUp);
  if (!StepCurveHold(r.CurveHoldX, step, lag)) {
    nx = -nx;
    nz = -nz;
  }
  // Example: DX 0 and DZ 500 give h 500 and n (1, 0). With m 20, ExtraX = 20*500/100 = 100 and
  // ExtraZ is 0. When the vertical curve is also on, both amounts come from the combined columns.
  if (Abs(r.CurveHoldX) == lag) {
    int32_t m;
    if (r.ExtraY != 0) {
      m = row.Col[kRankCurveSideWithRise];
      r.ExtraY = TruncSat(static_cast<long double>(vsign) * row.Col[kRankCurveRiseWithSide]);
    } else {
      m = row.Col[kRankCurveSide];
    }
    r.ExtraX = TruncSat(m * nx * h / 100.0L);
    r.ExtraZ = TruncSat(m * nz * h / 100.0L);
  }
}

bool TBallCore::StepCurveHold(int32_t& hold, TPadDir first, int32_t lag) {
  const int side = l_.Rec->ThrowerSide;
  // `first` wins when both directions are held. Switching direction restarts the count from 0
  // instead of unwinding it, and letting go resets it.
  if (l_.Peers->DirDown(side, first)) {
    if (hold > 0) {
      hold = 0;
    }
    Toward(hold, -lag, 1);
    return true;
  }
  if (l_.Peers->DirDown(side, Opposite(first))) {
    if (hold < 0) {
      hold = 0;
    }
    Toward(hold, lag, 1);
  } else {
    hold = 0;
  }
  return false;
}

void TBallCore::PlayAt(int32_t n, bool restart) {
  if (l_.Sound == nullptr) {
    return;
  }
  const TZahyou& p = *l_.Pos;
  // Pan follows X, and the mix comes from depth and height.
  const int32_t pan = SoundPanFromX(p.X, l_.Sound->PanWidth());
  const TSoundMix mix = SoundMixFromDistance(p.Z, p.Y);
  // restart plays a fresh effect; otherwise the effect already playing is moved to the ball's
  // place.
  if (restart) {
    l_.Sound->PlaySE(n, pan, mix.Ground, mix.Height, mix.Depth);
  } else {
    // What the sound card still plays never enters the match's record: every peer keeps
    // the same state whether or not its sound played on (or it has sound at all).
    (void)l_.Sound->AdjustSE(n, pan, mix.Ground, mix.Height, mix.Depth);
  }
}

void TBallCore::PlayBallSound(int32_t n, bool loop) {
  // A record's sound number is checked again here: the banks hold 128 effects.
  if (l_.DemoMode || n < 0 || n > kShotSoundMax) {
    return;
  }
  // A loop is stored in the match record so that UpdateLoopSound can follow it each frame. Demo
  // mode and bad numbers store nothing.
  if (loop) {
    Rec().LoopSound = n;
    Rec().LoopPlaying = 1;
  }
  PlayAt(n, true);
}

void TBallCore::UpdateLoopSound() {
  if (Rec().LoopPlaying != 0) {
    // A sound number that arrived in a snapshot is not trusted to index the banks.
    if (Rec().LoopSound < 0 || Rec().LoopSound > kShotSoundMax) {
      Rec().LoopPlaying = 0;
      return;
    }
    // Each frame the loop is re-panned to the ball.
    PlayAt(Rec().LoopSound, false);
  }
}

void TBallCore::StopBallSound() {
  if (Rec().LoopPlaying != 0 && Rec().LoopSound >= 0 && Rec().LoopSound <= kShotSoundMax &&
      l_.Sound != nullptr) {
    l_.Sound->StopSE(Rec().LoopSound);
  }
  Rec().LoopPlaying = 0;  // the match ends its loop whether or not it could be heard
}

}  // namespace qx
