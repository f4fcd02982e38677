/*
 * Keeps the ball at rest. Init points it at the block's ball position slot and places it at x
 * 25,600, z 5,600, the middle of the court range. The snapshot methods copy that position out and
 * back unchanged.
 */
#include "match/support/resting_ball.h"

#include <cstring>

#include "match/all_ob_tx.h"

namespace qx::test {

void TRestingBall::Init() {
  TGenVEKObj::Init();
  Pos = &all_ob_tx_.PosAt(kBallPosIndex);
  Pos->Clear();
  TQXBallRec& r = Rec();
  r.StartCountdown = 0;
  r.AfterThrow[0] = -1;
  r.AfterThrow[1] = -1;
  SetBallState(TQXBallState::kLoose, true);
  r.ThrowerSide = -1;
  r.ThrowerMember = -1;
  r.AimSide = -1;
  r.AimMember = -1;
  r.ReceiverSide = -1;
  r.ReceiverMember = -1;
  r.Special = -1;
  Pos->X = 25600;
  Pos->Y = 0;
  Pos->Z = 5600;
}

void TRestingBall::SaveCoords() {
  std::memcpy(&all_ob_tx_.Snapshot.BallPos, &all_ob_tx_.PosAt(kBallPosIndex), sizeof(TZahyou));
}

void TRestingBall::RestoreCoords() {
  std::memcpy(&all_ob_tx_.PosAt(kBallPosIndex), &all_ob_tx_.Snapshot.BallPos, sizeof(TZahyou));
}

}  // namespace qx::test
