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
  return {x - w / 2, x + w / 2, z - d / 2, z + d / 2};
}

}  // namespace

bool BoxesHit(const TXZBox& a, const TXZBox& b) {
  return a.X0 < b.X1 && b.X0 < a.X1 && a.Z0 < b.Z1 && b.Z0 < a.Z1;
}

TDodgeVerdict TPlayerThink::JudgeDodge(bool no_jump) const {
  if (P.Infield == 0 || !BallIs(TQXBallState::Shot) || B.AimSide != P.Side) {
    return dvNone;
  }
  const TXZBox ball = CentredBox(BP.X, BP.Z, K.QXB.ATARIW * 100, K.QXB.ATARID * 100);
  const TConstNAIYA& n = K.QXNAIYA;
  const uint8_t code = P.Ctx.Action;
  bool duck = false;
  const bool flagged =
      B.Special >= 0 && B.Special < kShotRecCount && Block.ShotTable[B.Special].Dodge != 0;
  if (flagged) {
    duck = true;
  } else if (BP.Y <= n.JUMPDGY * 100 && code == aaNone && !no_jump) {
    const int32_t w = n.JPYOKEW * 100 / 2;
    const int32_t d = n.JPYOKED * 100 / 2;
    TXZBox jump{};
    const int32_t dx = BP.DX;
    const int32_t dz = BP.DZ;
    if ((dx < 0 ? -dx : dx) > (dz < 0 ? -dz : dz)) {
      jump = Pos.X > BP.X ? TXZBox{Pos.X - w, Pos.X, Pos.Z - d, Pos.Z + d}
                          : TXZBox{Pos.X, Pos.X + w, Pos.Z - d, Pos.Z + d};
    } else {
      jump = Pos.Z > BP.Z ? TXZBox{Pos.X - d, Pos.X, Pos.Z - w, Pos.Z + w}
                          : TXZBox{Pos.X - d, Pos.X, Pos.Z, Pos.Z + 2 * w};
    }
    if (!BoxesHit(jump, ball)) {
      return dvNone;
    }
    if (B.Predicted != 0) {
      const int32_t lx = n.JPYOKELANDX * 100;
      const int32_t lz = n.JPYOKELANDZ * 100;
      const bool x_ok = dx < 1 ? Pos.X + lx >= B.LandX : Pos.X - lx <= B.LandX;
      const bool z_ok = dz < 1 ? Pos.Z + lz >= B.LandZ : Pos.Z - lz <= B.LandZ;
      if (!x_ok || !z_ok) {
        return dvNone;
      }
    }
    return dvJump;
  } else if (BP.Y <= n.NONEDGY * 100) {
    duck = true;
  }
  if (!duck) {
    return dvNone;
  }
  const TXZBox ground = CentredBox(Pos.X, Pos.Z, n.YOKEW * 100, n.YOKED * 100);
  if (!BoxesHit(ground, ball)) {
    return dvNone;
  }
  if (no_jump && P.IsCpuSide() && code == aaNone && BP.FacingX != Pos.FacingX) {
    return BP.Y < 9600 ? dvCatch : dvNone;
  }
  return dvDuck;
}

bool TPlayerThink::ShotCoverHit() const {
  const bool own_shot = BallIs(TQXBallState::Shot) && B.ThrowerSide == P.Side;
  if (!own_shot && !PassFlies()) {
    return false;
  }
  if (BP.Y <= K.QXDAM.DEFKURAIH * 100) {
    return false;
  }
  const TXZBox ball = CentredBox(BP.X, BP.Z, K.QXB.ATARIW * 100, K.QXB.ATARID * 100);
  const TXZBox cover =
      CentredBox(Pos.X, Pos.Z, K.QXNAIYA.SHCOVERJPW * 100, K.QXNAIYA.SHCOVERJPD * 100);
  return BoxesHit(cover, ball);
}

void TPlayerThink::ActDodge() {
  const uint8_t code = P.Ctx.Action;
  if (!P.IsAvailable(false) || (code != aaNone && code != aaDefend)) {
    return;
  }
  const TDodgeVerdict v = JudgeDodge(false);
  if (v == dvJump) {
    P.Ctx.Action = aaJumpDodge;
    R.ReactWait = P.RG4()[18];
  } else if (v == dvDuck) {
    P.Ctx.Action = aaDuck;
    R.ReactWait = P.RG4()[17];
  }
}

bool TPlayerThink::DodgeStillHolds(uint8_t code) const {
  // Asked as a fresh judgement: a kept jump dodge stands while the jump box still meets
  // the ball, a kept duck or catch while the ground box does.
  TQXPlayer& p = P;
  const uint8_t saved = p.Ctx.Action;
  p.Ctx.Action = code == aaJumpDodge ? static_cast<uint8_t>(aaNone) : code;
  const TDodgeVerdict v = JudgeDodge(false);
  p.Ctx.Action = saved;
  if (code == aaJumpDodge) {
    return v == dvJump;
  }
  return v == dvDuck;
}

}  // namespace qx
