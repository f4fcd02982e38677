#include "match/all_obj.h"

#include <cstdio>
#include <cstdlib>

#include "match/all_ob_tx.h"

namespace qx {

TAllObj::TAllObj(TAllObTx& block, TMatchEnv& env, const TBallFactory& make_ball) : block_(block) {
  for (int side = 0; side < 2; ++side) {
    for (int m = 0; m < kSideMembers; ++m) {
      players_[side * kSideMembers + m] = std::make_unique<TQXPlayer>(block, m, side, env);
    }
    teams_[side] = std::make_unique<TQXTeam>(block, side, env);
  }
  ball_ = make_ball(block, env);
  if (!ball_) {
    // A factory that makes no ball is a fault in the code that built the
    // match, never in its input: no frame could step, so stop here.
    std::fputs("TAllObj: the ball factory made no ball\n", stderr);
    std::abort();
  }
  for (int i = 0; i < kEffectCount; ++i) {
    effects_[i] = std::make_unique<TQXObj>(block, env, i);
  }
  walker_ = std::make_unique<TQXPlayer>(block, 0, 0, env);
  block.AllObj = this;
}

TAllObj::~TAllObj() {
  if (block_.AllObj == this) {
    block_.AllObj = nullptr;
  }
}

void TAllObj::InitMatch() {
  teams_[0]->Init();
  teams_[1]->Init();
  for (auto& p : players_) {
    p->Init();
  }
  ball_->Init();
  for (auto& e : effects_) {
    e->Init();
  }
}

}  // namespace qx
