// One side of the match: which player the pad (or the CPU) controls, the
// formation timers and formations, and the stepping of its seven players. Its
// whole state is its TQXTeamRec in the state block.
#pragma once

#include <cstdint>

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
  int32_t PickTarget(int32_t member);

  void BuildDefence();
  void BuildOffence(bool aroundHolder);
  void BuildHolderOffence();

  TQXTeamRec& Rec() const;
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
  void FormationTimer(bool& offenceBuilt);
  void ComputeBallZone();
  void FillCandidates();
  void PlaceRows(const int rows[3], bool nearLine, bool low, bool defence);
  void MoveLastToBack();
  void Jitter();
  bool BallFreeForSide() const;
  int32_t ZoneOfMember(int32_t member) const;

  TAllObTx& block_;
  TMatchEnv& env_;
};

}  // namespace qx
