// The think stages of the per-frame step: the human stage for the controlled
// player of a human side, the CPU stage for the controlled player of a CPU
// side (and its last infielder), and the team-mate stage for everyone else.
// Each builds the frame's action word from the choosers (TPlayerThink) and
// stores it in the player's record; the ball handling then acts on it.
#include "match/all_ob_tx.h"
#include "match/auto_action.h"
#include "match/player.h"
#include "match/team.h"

namespace qx {

void TQXPlayer::HumanThink() {
  TPlayerThink(*this, AllObTx, Env).HumanThink();
}

void TQXPlayer::CpuThink() {
  TPlayerThink(*this, AllObTx, Env).CpuThink();
}

void TQXPlayer::AutoPlay() {
  TPlayerThink(*this, AllObTx, Env).AutoPlay();
}

void TPlayerThink::HumanThink() {
  ActKeepOrCancel();
  ActCrouchReturn();
  ActChaseBall(false);
  const bool free = BallIs(TQXBallState::Stopped) || BallIs(TQXBallState::Loose) ||
                    (BallIs(TQXBallState::Held) && B.HolderSide != P.Side);
  if (!free) {
    P.OwnTeam().Rec().HandOverCount = 0;
  }
  if (R.Action == aaNone && P.Ctx.Action == aaNone) {
    if (P.IsRecovering()) {
      P.StartCrouch();
    } else {
      P.ManualControl();
    }
    return;
  }
  CarryOutAction();
  StoreWord();
}

void TPlayerThink::AutoPlay() {
  ActKeepOrCancel();
  if ((R.MFlags & (mfCannotAct | mfOutOfPlay)) != 0 || R.Out != 0) {
    ActCrouchReturn();
    StoreWord();
    return;
  }
  if (B.Phase == mpDemoEnd) {
    ActReposition();
  } else {
    if (IsPassWaiter()) {
      ActApproach();
    } else {
      ActChaseBall(false);
    }
    ActCrouchReturn();
    if (!P.IsRecovering()) {
      ActOutfieldCatch();
      ActJumpPassCatch();
      ActCatchPass();
      ActDodge();
      ActFormation();
    }
  }
  CarryOutAction();
  StoreWord();
}

void TPlayerThink::CpuThink() {
  ActKeepOrCancel();
  if (B.Phase == mpDemoEnd) {
    ActReposition();
  } else {
    ActCrouchReturn();
    if ((R.MFlags & mfCannotAct) == 0 && !P.IsRecovering()) {
      ActOutfieldCatch();
      ActJumpPassCatch();
      ActCatchPass();
      CpuThrowDecision();
      CpuDefence();
      if (IsPassWaiter()) {
        ActApproach();
      } else {
        ActChaseBall(true);
      }
      ActFormation();
    }
  }
  CarryOutAction();
  StoreWord();
}

}  // namespace qx
