// The decisions of a player that no pad steers at the moment: the action word
// (what the player is busy with, the direction it wants and whether it
// dashes), the rules that keep or drop it from frame to frame, the dodge
// judgement against a flying shot, the choosers, the formation stage, the
// computer's throw and defence decisions, and the execution of the word.
//
// A TPlayerThink is made for one player and one frame by the think stages of
// TQXPlayer::Update; it works on the player's frame context (TFrameContext)
// and stores the word into the player's record. Tests make one for a player
// of a hand-made position to ask single questions (JudgeDodge, DefencePlace).
#pragma once

#include <cstdint>

#include "data/zahyou.h"
#include "match/ball_rec.h"
#include "match/player_rec.h"

namespace qx {

class TAllObTx;
class TQXPlayer;
class TQXTeam;
struct TMatchEnv;
struct TQXConstBlock;

// Verdicts of the dodge judgement.
enum TDodgeVerdict : uint8_t { dvNone = 0, dvJump = 1, dvDuck = 2, dvCatch = 4 };

// An own-side x and a z, 1/100 pixel.
struct TPlace {
  int32_t X = 0;
  int32_t Z = 0;
};

// Rectangle in (x, z), both ends of each span inclusive; two rectangles hit when
// their intersection is not empty (touching edges do not hit).
struct TXZBox {
  int32_t X0, X1, Z0, Z1;
};
bool BoxesHit(const TXZBox& a, const TXZBox& b);

class TPlayerThink {
 public:
  TPlayerThink(TQXPlayer& player, TAllObTx& block, TMatchEnv& env);

  // --- the three think stages (each ends with the word stored) ---
  void HumanThink();
  void CpuThink();
  void AutoPlay();

  // --- the action word ---
  // Starts the frame's word from the stored code and keeps or drops that code.
  void ActKeepOrCancel();
  // Copies the frame's word into the record (Action, PadX, PadZ, ActionExtra).
  void StoreWord();

  // --- judgements ---
  TDodgeVerdict JudgeDodge(bool no_jump) const;
  bool ShotCoverHit() const;
  bool IsPassWaiter() const;

  // --- choosers ---
  void ActDodge();
  void ActChaseBall(bool force);
  void ActApproach();
  void ActOutfieldCatch();
  void ActJumpPassCatch();
  void ActCatchPass();
  void ActReposition();
  void ActCrouchReturn();

  // --- CPU and formation ---
  void CpuThrowDecision();
  void CpuDefence();
  void ActFormation();
  TPlace DefencePlace() const;
  TPlace OffencePlace() const;

  // --- execution ---
  void CarryOutAction();

 private:
  bool BallIs(TQXBallState s) const { return b_.State == static_cast<uint8_t>(s); }
  bool PassFlies() const { return BallIs(TQXBallState::kPass); }
  bool PassToMe() const;
  bool IOwnPass() const;
  int32_t DeadZone() const;
  void FollowBallX(int32_t t);
  void FollowBallZ(int32_t t);
  void WalkOrDashByPad(bool& moved);
  bool CatchNear() const;
  bool DodgeStillHolds(uint8_t code) const;
  // Own-side direction (0 toward smaller own-side x, 2 toward larger) in screen terms.
  uint8_t ScreenPadX(uint8_t own_side) const;
  // Steers toward an own-side place with the defence-place dead zones and dash rule.
  void SteerToPlace(const TPlace& t);
  // CarryOutAction's steps per auto-action; "true" when the word is already stored and
  // nothing more is done this frame. moved: the player walked or dashed.
  bool CarryOutIdle(int32_t dead, bool& moved);
  void CarryOutReturn(bool& moved);
  void CarryOutChase(uint8_t code, int32_t dead, bool& moved);
  bool CarryOutFormation(int32_t dead, bool& moved);
  void CarryOutCpuThrow(bool& moved);
  void CarryOutWalkOff(bool& moved);
  int32_t CpuLevel() const;
  // Developer edition: the recovery box's values as watches of the global state.
  void PostRecoveryWatches(bool moved, int32_t kx, int32_t kz, int32_t kw, int32_t kd) const;
  int32_t InfieldIndex() const;  // the member as an index into the team's per-infielder arrays

  TQXPlayer& p_;
  TAllObTx& block_;
  TMatchEnv& env_;
  const TQXConstBlock& k_;
  TQXPlayerRec& r_;
  TZahyou& pos_;
  TQXBallRec& b_;
  TZahyou& bp_;
};

}  // namespace qx
