// What only the computer decides: when and how a CPU holder throws, whether a
// CPU defender ducks or catches, and the formation stage that walks idle
// players to their places (defence places, offence places, support places).
#include "data/glb_const.h"
#include "data/int_math.h"
#include "data/random.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/auto_action.h"
#include "match/ball_math.h"
#include "match/match_env.h"
#include "match/player.h"
#include "match/team.h"

namespace qx {

namespace {

using ballmath::Abs;

// Points of a line between end 0 and end 1: the two ends and the two third points.
struct TLine {
  // For End0 9200 and End1 2200, (End0 - End1) / 3 truncates to 2333. So Point1 is 4533 and Point0
  // is 6866, the doubling applied after the truncation.
  int32_t End0, End1;
  int32_t Point0() const { return End1 + 2 * ((End0 - End1) / 3); }
  int32_t Point1() const { return End1 + (End0 - End1) / 3; }
  // Place of column c in a row of n: ends for two and three, the middle for the centre.
  int32_t Spread(int32_t n, int32_t c, int32_t middle) const {
    // Column 0 always takes End1, the lower-z or lower-x end for the lines DefencePlace builds.
    if (n == 2) {
      return c == 0 ? End1 : End0;
    }
    if (n == 3) {
      return c == 0 ? End1 : (c == 1 ? middle : End0);
    }
    // The column is clamped, so a stale column past 3 lands on End0.
    if (n == 4) {
      const int32_t at[4] = {End1, Point1(), Point0(), End0};
      return at[ClampInt(c, 0, 3)];
    }
    // Any other count, including 1, 0 or more than four, puts the player on the middle.
    return middle;
  }
};

}  // namespace

// The CPU level always comes from option slot 0.
int32_t TPlayerThink::CpuLevel() const {
  return env_.SceneData->Options[0].ComLevel;
}

// Starts a throw only from a standing motion with no action while holding the ball. Every later
// frame of aaCpuThrow only refreshes the pad below.
void TPlayerThink::CpuThrowDecision() {
  TQXPlayer::TFrameContext& c = p_.Ctx;
  if (r_.MType == mtStand && c.Action == aaNone && p_.HoldsBall()) {
    c.Action = aaCpuThrow;
    r_.StepGoal = Random(10) + 1;
    const TConstCPU& cpu = k_.QXCPU;
    // Pass and jump are two independent draws, giving four throw kinds.
    const bool pass = RandomChance(cpu.PASSRATIO);
    const bool jump = RandomChance(cpu.JPRATIO);
    r_.ThrowKind = pass ? (jump ? ctJumpPass : ctPass) : (jump ? ctJumpShot : ctShot);
    // On the very easy level the spread passed to Random is 0 instead of 10.
    const int32_t r = CpuLevel() != kLevelVeryEasy ? 10 : 0;
    int32_t base = 0;
    // The timing draws are chained: a later one is tried only when the earlier ones fail. The
    // first fixes the frame at 23, and the others add the spread to 10, 33 or the fallback 20.
    if (RandomChance(cpu.JSH_HSTIMING)) {
      base = 23;
    } else if (RandomChance(cpu.JSH_QCTIMING)) {
      base = Random(r) + 10;
    } else if (RandomChance(cpu.JSH_SLTIMING)) {
      base = Random(r) + 33;
    } else {
      base = Random(r) + 20;
    }
    // The release frame scales with the jump's gravity against the normal one.
    const int32_t gravity = env_.SceneData->Options[0].Gravity;
    int32_t g = 0;
    // Gravity option 2 leaves g at 0, which takes the unscaled 100 below. A light-jump player
    // always uses GRVWW, whatever the option.
    if (r_.LightJump != 0 || gravity == 0) {
      g = k_.QXJP.GRVWW;
    } else if (gravity == 1) {
      g = k_.QXJP.GRVW;
    } else if (gravity == 3) {
      g = k_.QXJP.GRVS;
    } else if (gravity != 2) {
      g = k_.QXJP.GRVSS;
    }
    // A refused constant block never reaches a match; a zero gravity still must not divide.
    const int32_t k = g > 0 ? k_.QXJP.GRV * 100 / g : 100;
    r_.ReleaseFrame = ApplyPercent(base, k);
    r_.DashSteps = 0;
    r_.AirTime = 0;
    r_.ActWait = p_.Infield != 0 ? cpu.ACTWAIT : cpu.ACTWAITG;
  }
  // Runs on the frame the throw is chosen too, since it follows that block.
  if (c.Action == aaCpuThrow) {
    c.PadZ = dcNone;
    c.Extra = 1;
    // The infield of side 0 and the outfield of side 1 push x upward, and the others push it
    // downward.
    const bool up = (p_.Infield != 0 && p_.Side == 0) || (p_.Infield == 0 && p_.Side == 1);
    c.PadX = up ? dcMore : dcLess;
  }
}

void TPlayerThink::CpuDefence() {
  TQXPlayer::TFrameContext& c = p_.Ctx;
  // A holder, a player that is not available or the debug no-catch flag ends the decision with
  // nothing changed.
  if (p_.HoldsBall() || k_.QXDBG.CPUNOCATCH_F != 0 || !p_.IsAvailable(false)) {
    return;
  }
  // Only an idle, returning or defending player may switch to ducking or catching.
  if (c.Action != aaNone && c.Action != aaReturn && c.Action != aaDefend) {
    return;
  }
  const TDodgeVerdict v = JudgeDodge(true);
  if (v == dvDuck) {
    c.Action = aaDuck;
    r_.ReactWait = p_.Rank(kRankDuckReaction);
  } else if (v == dvCatch) {
    c.Action = aaCpuCatch;
    const TConstCPU& cpu = k_.QXCPU;
    // The debug all-catch flag fixes the reaction at 4 frames, whatever the level.
    if (k_.QXDBG.CPUALLCATCH_F != 0) {
      r_.ReactWait = 4;
    } else {
      const int32_t level = CpuLevel();
      // Both levels below normal share EASY_CATCH. Hard and very hard share HARD_CATCH.
      if (level < kLevelNormal) {
        r_.ReactWait = Random(cpu.EASY_CATCH);
      } else if (level == kLevelNormal) {
        r_.ReactWait = Random(cpu.NML_CATCH);
      } else if (level == kLevelHard || level == kLevelVeryHard) {
        r_.ReactWait = Random(cpu.HARD_CATCH);
      }
    }
  }
}

TPlace TPlayerThink::OffencePlace() const {
  const TConstFORMATION& f = k_.QXFORMATION;
  const TQXTeamRec& t = p_.OwnTeam().Rec();
  const int32_t i = InfieldIndex();
  // The row is clamped to 0..2 but the column is not. The column only scales the z step.
  const int32_t row = ClampInt(t.MemberRow[i], 0, 2);
  const int32_t col = t.MemberCol[i];
  const int32_t n = t.RowCount[row];
  TPlace p;
  // All places are in pixels scaled by 100. Row 1 stands OFOCVRDISTX closer to zero than row 0.
  p.X =
      row == 0 ? f.OFOPSTX * 100 : (row == 1 ? (f.OFOPSTX - f.OFOCVRDISTX) * 100 : f.OFODEFX * 100);
  if (n == 2) {
    p.Z = 2200 + f.OFOPST2ZB * 100 + col * f.OFOPST2ZD * 100;
  } else if (n == 3) {
    p.Z = 2200 + f.OFOPST3ZB * 100 + col * f.OFOPST3ZD * 100;
  } else if (n == 4) {
    p.Z = 2200 + f.OFOPST4ZB * 100 + col * f.OFOPST4ZD * 100;
  } else {
    p.Z = 5700;
  }
  return p;
}

TPlace TPlayerThink::DefencePlace() const {
  const TConstFORMATION& f = k_.QXFORMATION;
  const TQXTeam& team = p_.OwnTeam();
  const TQXTeamRec& t = team.Rec();
  const int32_t i = InfieldIndex();
  const int32_t row = ClampInt(t.MemberRow[i], 0, 2);
  const int32_t col = t.MemberCol[i];
  const int32_t n = t.RowCount[row];
  const int32_t zone = t.BallZone;
  const int32_t jx = t.JitterX[i];
  const int32_t jz = t.JitterZ[i];
  const bool along_x = zone == 1 || zone == 2;
  // The front row takes the front placement only while the team controls a member up to
  // kBackOutfielder.
  const bool front = row == 0 && t.Controlled >= 0 && t.Controlled <= kBackOutfielder;
  TPlace p;
  // spread aliases the coordinate the row spreads along, x for zones 1 and 2 and z otherwise.
  // Writing it sets p.X or p.Z.
  int32_t& spread = along_x ? p.X : p.Z;
  const int32_t middle = along_x ? 16500 : 5700;
  TLine line{};
  if (front) {
    const int32_t zs = (f.DFSYOKOZ + p_.Rank(kRankFrontSideMarginZ)) * 100;
    const int32_t xs = (f.DFSTATEX + p_.Rank(kRankFrontSideMarginX)) * 100;
    // Each line is pulled in from the centre line and end line, or from both side lines, by the
    // constant margin plus the player's rank margin.
    line = along_x ? TLine{25600 - xs, 7400 + xs} : TLine{9200 - zs, 2200 + zs};
    if (n == 1) {
      const TQXPlayer& ctl = team.Player(t.Controlled);
      const bool low = along_x ? ctl.GetSideX() < 16500 : ctl.Pos->Z < 5700;
      // A lone front player takes the end away from the controlled teammate. With that teammate on
      // the far half, below 5700, it goes to End0, the near end.
      spread = low ? line.End0 : line.End1;
    } else {
      spread = line.Spread(n, col, middle);
    }
  } else {
    line = along_x ? TLine{25600 - f.DFRTATEX * 100, 7400 + f.DFRTATEX * 100}
                   : TLine{9200 - f.DFRYOKOZ * 100, 2200 + f.DFRYOKOZ * 100};
    // A rear row of four spreads like a front row: the two ends and the third points.
    spread = line.Spread(n, col, middle);
  }
  // The other coordinate: how far the line stands from the threat, with the jitter.
  const int32_t jitter_along = p_.Rank(front ? kRankFrontZJitterSide : kRankRearJitter);
  const int32_t base_along = p_.Rank(front ? kRankFrontZOffset : kRankRearSideOffset);
  const int32_t jitter_across_x = p_.Rank(front ? kRankFrontXJitterSide : kRankRearXJitter);
  const int32_t jitter_across = p_.Rank(front ? kRankFrontXJitter : kRankRearZJitterBase);
  const int32_t base_across = p_.Rank(front ? kRankFrontXOffset : kRankRearZFromEnd);
  const int32_t jitter_across_z = p_.Rank(front ? kRankFrontZJitter : kRankRearZJitter);
  if (zone == 1) {
    p.Z = 9200 - (jz * jitter_along + base_along * 100);
    // The spread coordinate only gains jitter, so it stays on the chosen line.
    p.X = p.X + jitter_across_x * jx;
  } else if (zone == 2) {
    p.Z = 2200 + (jz * jitter_along + base_along * 100);
    p.X = p.X + jitter_across_x * jx;
  } else if (zone == 3) {
    p.X = 7400 + (jx * jitter_across + base_across * 100);
    p.Z = p.Z + jitter_across_z * jz;
  } else {
    p.X = 25600 - (jx * jitter_across + base_across * 100);
    p.Z = p.Z + jitter_across_z * jz;
  }
  return p;
}

void TPlayerThink::SteerToPlace(const TPlace& t) {
  TQXPlayer::TFrameContext& c = p_.Ctx;
  // The dead band of 200 on z and 100 on x leaves the pad untouched once near the place.
  if (pos_.Z > t.Z + 200) {
    c.PadZ = dcLess;
  } else if (pos_.Z < t.Z - 200) {
    c.PadZ = dcMore;
  }
  // x is compared in the side's own frame from GetSideX, and ScreenPadX turns the side-relative
  // direction into a pad value.
  const int32_t s = p_.GetSideX();
  const bool near = Abs(pos_.Z - t.Z) < 1600;
  if (s < t.X - 100) {
    c.PadX = ScreenPadX(2);
    // Extra is raised only when more than 3200 away in x while within 1600 in z. Otherwise it is
    // cleared.
    c.Extra = (s < t.X - 3200 && near) ? 1 : 0;
  } else if (s > t.X + 100) {
    c.PadX = ScreenPadX(0);
    c.Extra = (s > t.X + 3200 && near) ? 1 : 0;
  } else {
    c.Extra = 0;
  }
}

void TPlayerThink::ActFormation() {
  TQXPlayer::TFrameContext& c = p_.Ctx;
  TQXTeam& team = p_.OwnTeam();
  const TQXTeamRec& t = team.Rec();
  // A human-controlled player on a side the CPU does not play, and any holder, are never moved
  // here.
  if ((p_.IsControlled() && !p_.IsCpuSide()) || p_.HoldsBall()) {
    return;
  }
  const bool pass_to_side = PassFlies() && b_.ReceiverSide == p_.Side;
  // Formation moves only an idle player in a jumpable motion, with the team centre set and no pass
  // flying to its own side.
  const bool allowed =
      c.Action == aaNone && (r_.MFlags & mfJumpable) != 0 && !pass_to_side && t.CentreSet != 0;
  const bool held_by_side =
      BallIs(TQXBallState::kHeld) && b_.HolderSide == p_.Side && b_.HolderMember != p_.Member;
  const bool holder_infield = b_.HolderMember >= 0 && b_.HolderMember <= kLastInfielder;
  if (allowed && held_by_side) {
    bool go = false;
    // Outfielders support only when more than 200 off their own line.
    if (p_.Member == kFarOutfielder) {
      go = Abs(pos_.X - t.CentreX) > 200;
    } else if (p_.Member == kNearOutfielder) {
      go = Abs(pos_.X - t.CentreX2) > 200;
    } else if (p_.Member == kBackOutfielder) {
      go = Abs(pos_.Z - t.CentreZ) > 200;
    } else if (holder_infield) {
      const int32_t si = r_.SupportIndex;
      const int32_t px = si <= 0 ? t.BehindX : t.WingX;
      const int32_t pz = si <= 0 ? t.BehindZ : t.WingZ[ClampInt(si - 1, 0, 2)];
      // An infielder stays put if within 200 of its support spot on either axis. It moves only
      // when off on both.
      go = Abs(pos_.X - px) > 200 && Abs(pos_.Z - pz) > 200;
    } else {
      // With an outfielder holding, every infielder supports.
      go = true;
    }
    if (go) {
      c.Action = aaSupport;
    }
  }
  // Defending needs the ball not in a shot and the player not the receiver. Outfielders here have
  // a wider 500 band than the 200 used for support.
  if (allowed && c.Action == aaNone && !BallIs(TQXBallState::kShot) && !p_.IsReceiver()) {
    bool go = true;
    if (p_.Member == kFarOutfielder) {
      go = Abs(pos_.X - t.CentreX) > 500;
    } else if (p_.Member == kNearOutfielder) {
      go = Abs(pos_.X - t.CentreX2) > 500;
    } else if (p_.Member == kBackOutfielder) {
      go = Abs(pos_.Z - t.CentreZ) > 500;
    }
    if (go) {
      c.Action = aaDefend;
    }
  }
  if (c.Action != aaSupport && c.Action != aaDefend) {
    return;
  }
  // Outfielders move only along their line: the far and near ones in x, the back one in z. They
  // have no dead band.
  if (p_.Infield == 0) {
    c.Extra = 0;
    if (p_.Member == kFarOutfielder || p_.Member == kNearOutfielder) {
      const int32_t cx = p_.Member == kFarOutfielder ? t.CentreX : t.CentreX2;
      if (pos_.X < cx) {
        c.PadX = dcMore;
      } else if (pos_.X > cx) {
        c.PadX = dcLess;
      }
      if (!p_.IsReceiver() && Abs(pos_.X - cx) > 3200) {
        c.Extra = 1;
      }
    } else {
      if (pos_.Z < t.CentreZ) {
        c.PadZ = dcMore;
      } else if (pos_.Z > t.CentreZ) {
        c.PadZ = dcLess;
      }
    }
    return;
  }
  if (c.Action == aaDefend) {
    SteerToPlace(DefencePlace());
    return;
  }
  // Support while an outfielder holds walks infielders to their offence places.
  if (!holder_infield) {
    SteerToPlace(OffencePlace());
    return;
  }
  c.Extra = 0;
  const int32_t i = InfieldIndex();
  const int32_t row = t.MemberRow[i];
  const int32_t col = t.MemberCol[i];
  // These targets compare raw x, not the side x SteerToPlace uses.
  int32_t tx = 0;
  int32_t tz = 0;
  if (row == 0) {
    // A stale four-place offence row can name column 3 for one frame; the wing has three places.
    tx = t.WingX;
    tz = t.WingZ[ClampInt(col, 0, 2)];
  } else if (row == 1) {
    tx = t.BehindX;
    tz = t.BehindZ;
  } else {
    tx = t.BackX;
    // A lone back player stands mid-depth. Two or three are set at 7300, 4100 and 5700 by column.
    tz = t.RowCount[2] == 1 ? 5700 : (col == 0 ? 7300 : (col == 1 ? 4100 : 5700));
  }
  if (pos_.X > tx + 200) {
    c.PadX = dcLess;
  } else if (pos_.X < tx - 200) {
    c.PadX = dcMore;
  }
  if (pos_.Z > tz + 200) {
    c.PadZ = dcLess;
  } else if (pos_.Z < tz - 200) {
    c.PadZ = dcMore;
  }
}

}  // namespace qx
