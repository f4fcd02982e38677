// The dodge judgement against a flying shot, the cover test for a high ball,
// and the team-mates' dodge chooser.
#include "data/glb_const.h"
#include "match/all_ob_tx.h"
#include "match/auto_action.h"
#include "match/player.h"

namespace qx {

namespace {

// A box w wide and d deep centred on (x, z).
TXZBox CentredBox(int32_t x, int32_t z, int32_t w, int32_t d) {
  // Integer halving truncates, so an odd size loses a unit: w = 5 at x = 10 gives 8..12, a span of
  // 4 rather than 5.
  return {x - w / 2, x + w / 2, z - d / 2, z + d / 2};
}

}  // namespace

// All four comparisons are strict, so boxes that only touch (a.X1 == b.X0) do not hit, and a box
// whose low edge is not below its high edge never hits anything.
bool BoxesHit(const TXZBox& a, const TXZBox& b) {
  return a.X0 < b.X1 && b.X0 < a.X1 && a.Z0 < b.Z1 && b.Z0 < a.Z1;
}

// The cases are tried in order: a shot record flagged as a dodge goes straight to the duck test;
// otherwise a ball at or under JUMPDGY, with no action under way and jumping allowed, is settled
// as a jump dodge or nothing; otherwise a ball at or under NONEDGY ducks. Table sizes and heights
// are multiplied by 100 to match positions.
TDodgeVerdict TPlayerThink::JudgeDodge(bool no_jump) const {
  // Only an infield player on the side the shot is aimed at is judged, and only while the ball is
  // in the shot state.
  if (p_.Infield == 0 || !BallIs(TQXBallState::kShot) || b_.AimSide != p_.Side) {
    return dvNone;
  }
  const TXZBox ball = CentredBox(bp_.X, bp_.Z, k_.QXB.ATARIW * 100, k_.QXB.ATARID * 100);
  const TConstNAIYA& n = k_.QXNAIYA;
  const uint8_t code = p_.Ctx.Action;
  bool duck = false;
  // Special is range-checked before it indexes ShotTable, so a negative or too-large value simply
  // leaves the flag off.
  const bool flagged =
      b_.Special >= 0 && b_.Special < kShotRecCount && block_.ShotTable[b_.Special].Dodge != 0;
  if (flagged) {
    duck = true;
  } else if (bp_.Y <= n.JUMPDGY * 100 && code == aaNone && !no_jump) {
    const int32_t w = n.JPYOKEW * 100 / 2;
    const int32_t d = n.JPYOKED * 100 / 2;
    TXZBox jump{};
    const int32_t dx = bp_.DX;
    const int32_t dz = bp_.DZ;
    // The jump box is laid along the axis the ball moves on most; a tie (|dx| == |dz|) takes the z
    // branch.
    if ((dx < 0 ? -dx : dx) > (dz < 0 ? -dz : dz)) {
      // Along x the box runs w (half of JPYOKEW) from the player toward the ball's side, and d
      // either way in z.
      jump = pos_.X > bp_.X ? TXZBox{pos_.X - w, pos_.X, pos_.Z - d, pos_.Z + d}
                            : TXZBox{pos_.X, pos_.X + w, pos_.Z - d, pos_.Z + d};
    } else {
      // Along z the box always spans X-d..X; it spans w either way in z when the ball is nearer in
      // z, and 2*w forward from the player otherwise.
      jump = pos_.Z > bp_.Z ? TXZBox{pos_.X - d, pos_.X, pos_.Z - w, pos_.Z + w}
                            : TXZBox{pos_.X - d, pos_.X, pos_.Z, pos_.Z + 2 * w};
    }
    if (!BoxesHit(jump, ball)) {
      return dvNone;
    }
    // With a predicted landing, the landing point must also lie within the slack on the side the
    // ball comes from: moving +x (dx >= 1) at X 10000 with lx 2000 needs LandX >= 8000; dx <= 0
    // needs LandX <= 12000.
    if (b_.Predicted != 0) {
      const int32_t lx = n.JPYOKELANDX * 100;
      const int32_t lz = n.JPYOKELANDZ * 100;
      const bool x_ok = dx < 1 ? pos_.X + lx >= b_.LandX : pos_.X - lx <= b_.LandX;
      const bool z_ok = dz < 1 ? pos_.Z + lz >= b_.LandZ : pos_.Z - lz <= b_.LandZ;
      if (!x_ok || !z_ok) {
        return dvNone;
      }
    }
    return dvJump;
  } else if (bp_.Y <= n.NONEDGY * 100) {
    duck = true;
  }
  if (!duck) {
    return dvNone;
  }
  // Duck and catch verdicts both need the ball box to meet a YOKEW by YOKED box centred on the
  // player.
  const TXZBox ground = CentredBox(pos_.X, pos_.Z, n.YOKEW * 100, n.YOKED * 100);
  if (!BoxesHit(ground, ball)) {
    return dvNone;
  }
  // This turn only happens when the caller forbids the jump, for a CPU-side player with no action
  // whose facing differs from the ball's.
  if (no_jump && p_.IsCpuSide() && code == aaNone && bp_.FacingX != pos_.FacingX) {
    return bp_.Y < 9600 ? dvCatch : dvNone;
  }
  return dvDuck;
}

// A shot thrown by the player's own side, or a flying pass, counts only above DEFKURAIH; at or
// under that height the answer is false whatever the boxes do.
bool TPlayerThink::ShotCoverHit() const {
  const bool own_shot = BallIs(TQXBallState::kShot) && b_.ThrowerSide == p_.Side;
  if (!own_shot && !PassFlies()) {
    return false;
  }
  if (bp_.Y <= k_.QXDAM.DEFKURAIH * 100) {
    return false;
  }
  const TXZBox ball = CentredBox(bp_.X, bp_.Z, k_.QXB.ATARIW * 100, k_.QXB.ATARID * 100);
  const TXZBox cover =
      CentredBox(pos_.X, pos_.Z, k_.QXNAIYA.SHCOVERJPW * 100, k_.QXNAIYA.SHCOVERJPD * 100);
  return BoxesHit(cover, ball);
}

void TPlayerThink::ActDodge() {
  const uint8_t code = p_.Ctx.Action;
  // Only an available player who is idle or defending takes a new dodge; dvCatch and dvNone leave
  // the action as it was.
  if (!p_.IsAvailable(false) || (code != aaNone && code != aaDefend)) {
    return;
  }
  const TDodgeVerdict v = JudgeDodge(false);
  if (v == dvJump) {
    p_.Ctx.Action = aaJumpDodge;
    // The reaction wait comes from the player's rank table for the chosen dodge.
    r_.ReactWait = p_.Rank(kRankJumpDodgeReaction);
  } else if (v == dvDuck) {
    p_.Ctx.Action = aaDuck;
    r_.ReactWait = p_.Rank(kRankDuckReaction);
  }
}

bool TPlayerThink::DodgeStillHolds(uint8_t code) const {
  // Asked as a fresh judgement: a kept jump dodge stands while the jump box still meets
  // the ball, a kept duck or catch while the ground box does.
  TQXPlayer& p = p_;
  const uint8_t saved = p.Ctx.Action;
  // For a jump dodge the action is blanked so the jump path's aaNone test can pass; any other code
  // stays, so only the duck path can answer. The saved action is put back, so the caller sees p_
  // unchanged.
  p.Ctx.Action = code == aaJumpDodge ? static_cast<uint8_t>(aaNone) : code;
  const TDodgeVerdict v = JudgeDodge(false);
  p.Ctx.Action = saved;
  if (code == aaJumpDodge) {
    return v == dvJump;
  }
  // JudgeDodge is called with false here, so it never returns dvCatch and a kept catch holds only
  // on dvDuck.
  return v == dvDuck;
}

}  // namespace qx
