// The container of every match object: two teams, fourteen players, the ball,
// the 32 knock-out effects and the mode-select walker. It creates them in the
// fixed order the match relies on and owns them.
#pragma once

#include <array>
#include <cassert>
#include <functional>
#include <memory>

#include "match/ball_obj.h"
#include "match/effect.h"
#include "match/player.h"
#include "match/team.h"

namespace qx {

class TAllObTx;
struct TMatchEnv;

class TAllObj {
 public:
  // Makes the ball object (the ball code's MatchBallFactory; tests may install a simpler one).
  // It must make one: the match stops the program when it gives none.
  using TBallFactory = std::function<std::unique_ptr<TBallObj>(TAllObTx&, TMatchEnv&)>;

  TAllObj(TAllObTx& block, TMatchEnv& env, const TBallFactory& make_ball);
  TAllObj(const TAllObj&) = delete;
  TAllObj& operator=(const TAllObj&) = delete;
  ~TAllObj();

  // Sides, members and effect numbers come from the match's own records, which the snapshot
  // checks keep in range: a bad one is a fault of the match code, loud in a debug build and
  // folded into range in a release build.
  TQXPlayer& Player(int side, int member) {
    assert(side >= 0 && side <= 1 && member >= 0 && member <= kBackOutfielder &&
           "player out of range");
    return *players_[static_cast<size_t>((side & 1) * kSideMembers +
                                         (member < 0 || member > kBackOutfielder ? 0 : member))];
  }
  TQXTeam& Team(int side) {
    assert(side >= 0 && side <= 1 && "side out of range");
    return *teams_[static_cast<size_t>(side & 1)];
  }
  TBallObj& Ball() { return *ball_; }
  TQXObj& Effect(int i) {
    assert(i >= 0 && i < kEffectCount && "effect out of range");
    return *effects_[static_cast<size_t>(i) % kEffectCount];
  }
  TQXPlayer& Walker() { return *walker_; }

  // The match start: Init of both teams, every player, the ball and the effects.
  // (TMatchRun steps the objects.)
  void InitMatch();

 private:
  TAllObTx& block_;
  std::array<std::unique_ptr<TQXPlayer>, 2 * kSideMembers> players_;
  std::array<std::unique_ptr<TQXTeam>, 2> teams_;
  std::unique_ptr<TBallObj> ball_;
  std::array<std::unique_ptr<TQXObj>, kEffectCount> effects_;
  std::unique_ptr<TQXPlayer> walker_;
};

}  // namespace qx
