// What the ball's flight, hit and catch code reaches outside its own record:
// the two teams, the fourteen players, the pads and the match counters. The
// match implements it over its team and player objects; tests implement it
// over plain arrays of records.
#pragma once

#include <cstdint>

#include "data/game_record.h"
#include "data/zahyou.h"
#include "match/char_rec.h"
#include "match/player_rec.h"
#include "match/team_rec.h"
#include "sound_input/key_word.h"

namespace qx {

class TBallPeers {
 public:
  virtual ~TBallPeers() = default;

  // --- teams ---
  // The team record of a side (control, formation kind and timers, rebuild request).
  virtual TQXTeamRec& TeamRec(int side) = 0;
  // The team picks its controlled infielder nearest the ball and sets it.
  virtual void PickControlled(int side) = 0;
  // The team rebuilds its defence formation.
  virtual void BuildDefence(int side) = 0;
  // The team rebuilds its offence formation around an outfield holder.
  virtual void BuildOffence(int side) = 0;
  // Whether the CPU controls the side.
  virtual bool IsCpuSide(int side) const = 0;
  // Whether every infielder of the side is out for good.
  virtual bool IsBeaten(int side) const = 0;
  // The team's controlled member := m when that player can act, else its pick.
  virtual void SetControlled(int side, int member) = 0;
  // Whether pad direction d of the side's input object is held this frame.
  virtual bool DirDown(int side, TPadDir d) const = 0;

  // --- players ---
  // Whether the player takes part in the match.
  virtual bool PlayerActive(int side, int member) const = 0;
  // The player's state record.
  virtual TQXPlayerRec& PlayerRec(int side, int member) = 0;
  // The player's position record.
  virtual TZahyou& PlayerPos(int side, int member) = 0;
  // The rank-table row selected by the player's ability byte 3..9.
  virtual const TQXRankRow& PlayerRankRow(int side, int member, int ability_byte) const = 0;
  // The player's motion request.
  virtual void SetMType(int side, int member, uint8_t type, bool force) = 0;
  // The player takes the ball.
  virtual void CatchBall(int side, int member, bool face, bool quiet) = 0;

  // --- match output ---
  // A damage pop-up at the player's position (colour 1).
  virtual void ShowDamage(const TZahyou& at, int32_t dmg) = 0;
  // The side's counters of this match; null when none are kept.
  virtual TQXMatchResult* MatchResult(int side) = 0;
};

}  // namespace qx
