// One side of the match: which player the pad (or the CPU) controls, the
// formation timers and formations, and the stepping of its seven players. Its
// whole state is its TQXTeamRec in the state block.
#pragma once

#include <cstdint>

#include "match/all_ob_tx.h"
#include "match/team_rec.h"

namespace qx {

class TAllObTx;
class TQXPlayer;
class TBallObj;
class TDIVEK;
struct TMatchEnv;

class TQXTeam {
 public:
  TQXTeam(TAllObTx& block, int side, TMatchEnv& env);

  // Binds players, enemies and ball from the container; zeroes the record; asks for a rebuild.
  void Init();
  // The per-frame step: control upkeep, timers, formation, then the players 0..6.
  void Update();
  // Hand point and hurt box of each active player, member order.
  void PlaceHeldBalls();
  void UpdateHitBoxes();
  // The 268-byte record to and from its snapshot slot.
  void SaveState();
  void RestoreState();
  // Folds this side into the frame hash: h := h * 137 + v for five values.
  void Checksum(uint32_t& h) const;

  bool IsBeaten() const;
  bool IsLastMan() const;
  int32_t CountOut() const;
  int32_t CountEnemyOut() const;
  bool AllOffCourt() const;
  bool IsCpu() const;
  void SetControlled(int32_t m);
  int32_t PickControlled(bool set);
  void PickReceiver(int32_t exclude, int32_t thrower, bool second);
  // The pass target of an outfielder that has caught the ball: the member at the row-0 place the
  // ball's target index names (a fresh press toward the own end steps it back, and an outfielder
  // keeps the index); unset, the catcher chooses. 0 when the place or row 0 is empty.
  int32_t PickTarget(int32_t member);
  // The member PickTarget would give without reading the pad or moving the index.
  int32_t PeekTarget(int32_t member) const;

  void BuildDefence();
  void BuildOffence(bool around_holder);
  void BuildHolderOffence();

  TQXTeamRec& Rec() const { return block_.TeamRecs[Side]; }
  TDIVEK* Input() const;
  TQXPlayer& Player(int m) const;
  TQXPlayer& Enemy(int m) const;
  TBallObj& Ball() const;

  const uint8_t Side;
  const uint8_t OtherSide;

 private:
  void ControlUpkeep();
  void HandOverCount();
  void CentreStep();
  void FormationTimer(bool& offence_built);
  void ComputeBallZone();
  void FillCandidates();
  void PlaceRows(const int rows[3], bool near_line, bool low, bool defence);
  void MoveLastToBack();
  void Jitter();
  bool BallFreeForSide() const;
  // The row-0 place the target index names, stepped back by `back`, or chosen by the catcher when
  // the index is unset; always inside row 0. -1 when row 0 is empty.
  int32_t TargetPlace(int32_t member, int32_t back) const;
  // The member at row-0 place t (0 for an empty place or t = -1).
  int32_t MemberAtFront(int32_t t) const;
  int32_t ZoneOfMember(int32_t member) const;

  TAllObTx& block_;
  TMatchEnv& env_;
};

}  // namespace qx
