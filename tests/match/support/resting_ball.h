// A ball for tests of the players alone: it keeps its record and position
// through Init and the snapshot and does not move.
#pragma once

#include "match/ball_obj.h"

namespace qx::test {

class TRestingBall final : public TBallObj {
 public:
  TRestingBall(TAllObTx& block, TMatchEnv& env) : TBallObj(block, env) {}
  void Init() override;
  void Update() override {}
  void SaveCoords() override;
  void RestoreCoords() override;
};

}  // namespace qx::test
