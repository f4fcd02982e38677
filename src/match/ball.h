// The match's ball object: flight, hits and catches (TBallCore over the ball
// record), and the ball handling of the players: catching, aiming, facing by
// pad, and the launch of shots and passes. The players reach these through
// the TBallObj seam; the match installs this ball through its ball factory.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "data/game_record.h"
#include "match/all_obj.h"
#include "match/ball_core.h"
#include "match/ball_obj.h"
#include "match/ball_peers.h"

namespace qx {

class TQXPlayer;
class TBallDrawer;

// What a match produces besides its state: the per-side counters of this
// match and the damage pop-ups. Both may be left empty.
struct TBallOutputs {
  std::array<TQXMatchResult, 2>* Results = nullptr;  // counters of side 0 and side 1
  // A damage number at a court position (1/100 pixel), colour 1.
  std::function<void(int32_t x, int32_t y, int32_t z, int32_t value)> DamagePopUp;
};

// The options' shot rule: how the timing of a special shot is judged.
enum TShotRule : int32_t {
  srReversed = 0,    // a special shot comes outside its timing window
  srNoSpecials = 1,  // no special shots
  srNormal = 2,      // inside the window
  srAllSpecial = 3,  // every timed throw is special
  srRandom = 4,      // one throw in two, whatever the timing
};

// The middle grade of a graded option (gravity, timing): the plain constants (GRV, ...).
inline constexpr int32_t kMiddleGrade = 2;

// What a throw's timing made of it (CheckSpecialTiming). Up to skDashJump an ordinary
// shot; the nice kinds raise its power; the special kinds take the thrower's special
// shot of that slot.
enum TShotKind : int {
  skStand = 0,
  skJump = 1,
  skDash = 2,
  skDashJump = 3,
  skJumpNice = 4,
  skJumpNiceNice = 5,
  skDashNice = 6,
  skDashJumpNice = 7,
  skDashSpecial = 8,      // the ability's special of slot ssDash
  skDashJumpSpecial = 9,  // slot ssDashJump
  skJumpSpecial = 10,     // slot ssJump
  skStepSpecial = 11,     // slot ssStep: released in the first dash steps
};

// The aim values a throw computes from the aim point (distances are magnitudes).
struct TAimValues {
  int32_t X = 0;        // x distance, 1/100 pixel
  int32_t Z = 0;        // z distance
  int32_t Y = 0;        // height difference (0 when flat)
  int32_t SignX = 1;    // -1 when the aim point lies at smaller x
  int32_t SignY = 1;    // -1 when the target is lower
  int32_t SignZ = 1;    // -1 when the aim point is nearer
  int32_t Route = 0;    // pass route 0..4
  int32_t Gravity = 0;  // pass gravity, 1/100 pixel per frame^2
};

// The result of the pass parameters: the flight time and the velocity magnitudes.
struct TPassFlight {
  int32_t Frames = 1;
  int32_t DX = 0;  // along x, unsigned
  int32_t DZ = 0;  // along z, unsigned
  int32_t DY = 0;  // vertical, signed (up positive)
};

class TQXBall final : public TBallObj, private TBallPeers {
 public:
  TQXBall(TAllObTx& block, TMatchEnv& env, TBallOutputs outputs = {});

  // --- match object ---
  void Init() override;
  void Update() override;
  void UpdateHitBox() override;
  void CheckCollision() override;
  void SaveCoords() override;
  void RestoreCoords() override;
  // The shadow, then the ball at its position with its spin angle.
  void Draw(TBallDrawer& drawer);

  // --- the ball ---
  void SetBallState(TQXBallState state, bool flag) override;
  void StopBall() override;
  void SetHolder(int side, int member);
  void DropBallAtCentre(int side);
  void SetPossession(int side, bool force);
  void PredictLanding(int32_t g);
  void PlayBallSound(int32_t n, bool loop);
  void StopBallSound();
  int32_t ScaleBallSpeed(int32_t v);

  // --- catching and aiming ---
  void CatchBall(TQXPlayer& p, bool face, bool quiet) override;
  bool FaceByPad(TQXPlayer& p, bool by_pad, bool turn_only) override;
  void AimAtTarget(TQXPlayer& p, bool any) override;
  void AimAfterCatch(TQXPlayer& p) override;
  bool FacingFromDirCodes(TQXPlayer& p) override;
  bool SetFacingX(TQXPlayer& p, uint8_t dir) override;
  // Nearest eligible opposing infielder (any: without the direction classes); -1 none.
  int ChooseTarget(TQXPlayer& p, bool any);
  // The 8-way direction from facing flags (x0/x1: facing-x 0/1, z0/z2: facing-z
  // 0/2); a false x pair leaves an infielder's or side outfielder's code, and
  // the back outfielder without a depth flag looks across the court.
  void SetDir8(TQXPlayer& p, bool x0, bool x1, bool z0, bool z2);
  // SetDir8 from the whole facing.
  void SetDir8FromFacing(TQXPlayer& p);
  // SetDir8 from facing-x alone: the back outfielder keeps its code.
  void SetDir8FromFacingX(TQXPlayer& p);
  int ChooseInfieldReceiver(TQXPlayer& p);
  void ChoosePassDefender(TQXPlayer& p);

  // --- throws ---
  void LaunchShot(TQXPlayer& p, bool jumping) override;
  void LaunchPass(TQXPlayer& p, bool jumping) override;
  // The shot kind 0..11 of a release (special kinds 8..11 need a special number).
  TShotKind CheckSpecialTiming(TQXPlayer& p, bool jumping);
  TAimValues AimPoint(TQXPlayer& p, bool shot, bool flat, bool z_pull4, bool z_pull10);
  TPassFlight PassParams(const TAimValues& aim, bool jumping, bool to_target, int32_t& gravity);

  // The engine over the ball record (tests and tools).
  TBallCore& Core();

 private:
  // TBallPeers over the match's teams and players.
  TQXTeamRec& TeamRec(int side) override;
  void PickControlled(int side) override;
  void BuildDefence(int side) override;
  void BuildOffence(int side) override;
  bool IsCpuSide(int side) const override;
  bool IsBeaten(int side) const override;
  void SetControlled(int side, int member) override;
  bool DirDown(int side, TPadDir d) const override;
  bool PlayerActive(int side, int member) const override;
  TQXPlayerRec& PlayerRec(int side, int member) override;
  TZahyou& PlayerPos(int side, int member) override;
  const TQXRankRow& PlayerRankRow(int side, int member, int ability_byte) const override;
  void SetMType(int side, int member, uint8_t type, bool force) override;
  void CatchBall(int side, int member, bool face, bool quiet) override;
  void ShowDamage(const TZahyou& at, int32_t dmg) override;
  TQXMatchResult* MatchResult(int side) override;

  // Throw helpers.
  // What LaunchShot's first step chose: the kind, the attack and its percent, the power
  // row, the speed, the curve bonus and the special number (spNone for none).
  struct TShotPower {
    TShotKind Kind = skStand;
    int32_t Attack = 0;
    int32_t Percent = 100;
    int32_t Speed = 0;
    int32_t CurveBonus = 0;
    int Row = 0;
    int Special = spNone;
  };
  // LaunchShot's steps in order.
  TShotPower ChooseShotPower(TQXPlayer& p, bool jumping, bool have_target);
  void AimShot(TQXPlayer& p, bool jumping, bool have_target, int special, int32_t speed);
  void TurnThrowerToShot(TQXPlayer& p);
  void FillShotBlock(TQXPlayer& p, bool jumping, bool have_target, const TShotPower& sp);
  void CountShot(TQXPlayer& p, bool jumping, bool have_target, const TShotPower& sp);
  // A throw starts only from the holder's hands: the ball takes its flying state.
  bool BeginThrow(TQXPlayer& p, TQXBallState state);
  int OrdinaryShotPower(TQXPlayer& p, TShotKind kind, bool quiet, int32_t& attack, int32_t& percent,
                        int32_t& speed);
  int32_t PowerRowOf(int32_t scaled_attack) const;
  bool InJumpWindow(TQXPlayer& p, int32_t start, int32_t width, bool special);
  bool InDashWindow(TQXPlayer& p, int32_t first, int32_t last, bool special);
  bool SpecialModeTest(bool inside);
  void LimitJumpShotAngle(TQXPlayer& p, int32_t& x, int32_t& y, int32_t& z, bool flag,
                          int32_t speed);
  int32_t ShotRule() const;
  int32_t GravityOption() const;
  const TQXConstBlock& K() const;
  const TQXOptionRec* Option() const;
  TQXPlayer& PlayerAt(int side, int member) const;

  TBallOutputs out_;
  TBallCore core_;
};

// The factory the match container takes to install this ball.
TAllObj::TBallFactory MatchBallFactory(TBallOutputs outputs = {});

}  // namespace qx
