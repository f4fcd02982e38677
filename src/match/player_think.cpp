// The think stages of the per-frame step. The human stage steers the
// controlled player by pad; the auto-action choosers that the CPU stage and
// the team-mate stage build their action word from come with the players'
// decision code, and until then both stages leave every player without an
// auto-action (they stand where they are and act only through ball handling).
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/player.h"
#include "match/team.h"

namespace qx {

void TQXPlayer::HumanThink() {
  const TQXBallRec& b = AllObTx.BallRec;
  const bool free = b.State == static_cast<uint8_t>(TQXBallState::Stopped) ||
                    b.State == static_cast<uint8_t>(TQXBallState::Loose) ||
                    (b.State == static_cast<uint8_t>(TQXBallState::Held) && b.HolderSide != Side);
  if (!free) {
    OwnTeam().Rec().HandOverCount = 0;
  }
  Ctx.Action = 0;
  if (Rec->Action == 0) {
    if (IsRecovering()) {
      StartCrouch();
    } else {
      ManualControl();
    }
  }
}

void TQXPlayer::CpuThink() {
  Ctx.Action = Rec->Action;
}

void TQXPlayer::AutoPlay() {
  Ctx.Action = Rec->Action;
}

}  // namespace qx
