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
  TPlayerThink(*this, all_ob_tx_, env_).HumanThink();
}

void TQXPlayer::CpuThink() {
  TPlayerThink(*this, all_ob_tx_, env_).CpuThink();
}

void TQXPlayer::AutoPlay() {
  TPlayerThink(*this, all_ob_tx_, env_).AutoPlay();
}

void TPlayerThink::HumanThink() {
  ActKeepOrCancel();
  ActCrouchReturn();
  ActChaseBall(false);
  const bool free = BallIs(TQXBallState::kStopped) || BallIs(TQXBallState::kLoose) ||
                    (BallIs(TQXBallState::kHeld) && b_.HolderSide != p_.Side);
  if (!free) {
    p_.OwnTeam().Rec().HandOverCount = 0;
  }
  if (r_.Action == aaNone && p_.Ctx.Action == aaNone) {
    if (p_.IsRecovering()) {
      p_.StartCrouch();
    } else {
      p_.ManualControl();
    }
    return;
  }
  CarryOutAction();
  StoreWord();
}

void TPlayerThink::AutoPlay() {
  ActKeepOrCancel();
  if ((r_.MFlags & (mfCannotAct | mfOutOfPlay)) != 0 || r_.Out != 0) {
    ActCrouchReturn();
    StoreWord();
    return;
  }
  if (b_.Phase == mpDemoEnd) {
    ActReposition();
  } else {
    if (IsPassWaiter()) {
      ActApproach();
    } else {
      ActChaseBall(false);
    }
    ActCrouchReturn();
    if (!p_.IsRecovering()) {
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
  if (b_.Phase == mpDemoEnd) {
    ActReposition();
  } else {
    ActCrouchReturn();
    if ((r_.MFlags & mfCannotAct) == 0 && !p_.IsRecovering()) {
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
