// A player of the match (seven per side) or the mode-select walker. Its state
// lives in its TQXPlayerRec and its TZahyou inside the state block; the object
// keeps only links that Init derives from the match settings and rosters.
//
// The methods are split by concern:
//   player.cpp          binding, queries, distances, hand point, hurt box, coords
//   player_motion.cpp   the motion machine (SetMType, StepMotion, frame events, jumps)
//   player_physics.cpp  velocity, movement, walls, floor, own area, landing prediction
//   player_control.cpp  human control and ball handling by auto-action code
//   player_think.cpp    the think stages (CPU, human, team-mate)
// Ball handling that belongs to the ball (catching, aiming, facing by pad, throws,
// player sounds) is reached through the ball object (TBallObj).
#pragma once

#include <cstdint>

#include "data/grp_data.h"
#include "match/all_ob_tx.h"
#include "match/ball_obj.h"
#include "match/char_rec.h"
#include "match/gen_obj.h"
#include "match/player_rec.h"

namespace qx {

class TQXTeam;
class TDIVEK;

class TQXPlayer final : public TGenVEKObj {
 public:
  TQXPlayer(TAllObTx& block, int member, int side, TMatchEnv& env);

  // --- virtual operations ---
  void Init() override;
  void Update() override;
  void PlaceHeldBall(int32_t a, int32_t b) override;
  void UpdateHitBox() override;
  void CheckCollision() override {}
  void SaveCoords() override;
  void RestoreCoords() override;

  // Starts the mode-select walker (shares side 0 member 0's record and position).
  void InitWalker();

  // --- motion machine ---
  void SetMType(uint8_t type, bool force);
  void StepMotion();
  void RunFrameEvents(bool continued);
  void StartJump();
  void BeginJump(bool conditional);
  // Posts battle message `kind` for this player.
  void PostBattleMsg(int32_t kind);
  // Dash request d: a TDirCode along x (dcNone asks nothing).
  void DashOrBrake(int d);
  void StartCrouch();

  // --- physics ---
  void MovePhysics();
  // Jump gravity by LightJump and the gravity option of the first option record.
  int32_t JumpGravity() const;
  void PredictJumpLanding(int32_t g);
  void StopMoving();

  // --- human control and ball handling ---
  void ManualControl();
  void HandleBall();
  void HumanBall();
  bool JumpWindow();
  void DashByCommand(bool count_step);
  bool BallTouch() const;
  void FaceReleaseTarget(bool is_pass);
  void CpuRelease();
  void CatchIfTouching();
  void AutoPickUp();
  void CatchSound();

  // --- think stages ---
  void CpuThink();
  void HumanThink();
  void AutoPlay();

  // --- queries ---
  bool IsControlled() const;
  TDIVEK* InputDevice() const;
  bool HoldsBall() const {
    return all_ob_tx_.BallRec.HolderSide == Side && all_ob_tx_.BallRec.HolderMember == Member;
  }
  bool IsReceiver() const;
  bool IsShotTarget() const;
  bool IsRecovering() const { return Rec->RecoveryCount > 0; }
  bool CanAct() const { return Rec->Out == 0 && (Rec->MFlags & mfCannotAct) == 0; }
  bool IsAvailable(bool idle_only) const;
  bool IsCpuSide() const;
  // A player put out for good leaves the match after this many frames in the out pose.
  static constexpr int32_t kFramesBeforeLeaving = 330;
  // True once the record says the player has left the match (no longer stepped, hit or drawn).
  bool HasLeftMatch() const {
    return Rec->MType == mtOut && Rec->Revives <= 0 && Rec->OutTime >= kFramesBeforeLeaving;
  }
  bool InFrontHalf() const { return Infield != 0 && GetSideX() > 25200; }
  bool Airborne() const { return (Rec->MFlags & mfAirborne) != 0; }
  bool Dashing() const { return (Rec->MFlags & mfDashing) != 0; }
  // The current frame of the motion table (a scratch frame when Anim or Frame is out of range).
  TQXMotionFrame& FrameRec() const;
  int32_t GetSideX() const;
  void SetSideX(int32_t x);
  int32_t ScaleBallSpeed(int32_t v) const;
  void UpdateDistances();

  TQXTeam& OwnTeam() const;
  TQXTeam& OtherTeam() const;
  TBallObj& Ball() const;

  // --- ball handling through the ball ---
  void CatchBall(bool face, bool quiet) { Ball().CatchBall(*this, face, quiet); }
  bool FaceByPad(bool by_pad, bool turn_only) { return Ball().FaceByPad(*this, by_pad, turn_only); }
  void AimAtTarget(bool any) { Ball().AimAtTarget(*this, any); }
  void AimAfterCatch() { Ball().AimAfterCatch(*this); }
  void DirCodesFromFacing() { Ball().DirCodesFromFacing(*this); }
  bool FacingFromDirCodes() { return Ball().FacingFromDirCodes(*this); }
  bool SetFacingX(uint8_t dir) { return Ball().SetFacingX(*this, dir); }
  void PlayPlayerSound(int32_t n) { Ball().PlayPlayerSound(*this, n); }
  uint8_t PadXCode(bool fresh) { return Ball().PadXCode(*this, fresh); }
  uint8_t PadZCode(bool fresh) { return Ball().PadZCode(*this, fresh); }

  // --- links and values fixed at Init ---
  TQXPlayerRec* Rec = nullptr;
  const TQXCharAbility* Ability = nullptr;
  const int32_t* RankGroup[kRankGroups] = {};  // per group, its first column in the bound row
  // A group column (kRank...) of the row this player's abilities select for that group.
  int32_t Rank(int column) const;
  uint8_t OtherSide;
  uint8_t Member;
  uint8_t Infield = 0;
  int32_t TargetBlink = -1;
  uint8_t Side;
  uint8_t Order = 0;  // roster slot of the character that plays this member
  uint8_t Face = 0;   // drawing number

  // The per-frame context the stages of Update share.
  struct TFrameContext {
    bool StepEnd = false;   // end the current frame now (motion step)
    uint8_t Action = 0;     // this frame's action code
    uint8_t PadX = dcNone;  // this frame's direction codes
    uint8_t PadZ = dcNone;
    uint8_t Extra = 0;
  };
  TFrameContext Ctx;

 private:
  void BindToSettings();
  void FrameAdvance();
  void EndOfMotion();
  void CheckCatchTimeout();
  void PlaceRevived();
  // Physics helpers.
  void ApplyFriction(int32_t k);
  void WalkSpeed();
  void DashSpeed();
  void ApplyGravity();
  void WallHit(bool z_wall);
  void WallBounce(bool z_wall);
  void FloorContact();
  void KeepOwnArea();
  // MovePhysics' steps in order: the velocity the motion gives, the move, the walls, floor
  // and ceiling, (the own area,) the predicted landing place.
  void SpeedByMotion(uint8_t t);
  void MoveByVelocity(uint8_t t);
  void KeepInsideCourt();
  void PredictLanding();
  void MaxSideX(int32_t v);
  void MinSideX(int32_t v);
  void MaxZ(int32_t v);
  void MinZ(int32_t v);
  // Control helpers.
  bool PadWantsWalk() const;
  void RecordPadSide();
  void TestBackPush();
  int BallRelation() const;
  // The holder's release by pad: button 1 passes (passType), else button 2 shoots (shotType).
  void ReleaseByPad(uint8_t pass_type, uint8_t shot_type);
  bool IsWalker() const { return Rec->Walker != 0; }
};

}  // namespace qx
