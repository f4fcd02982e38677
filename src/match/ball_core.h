// The ball's per-frame behaviour over its record: timers and picture, flight
// with gravity, floor, ceiling and walls, landing prediction and zones,
// possession, the looping ball sound, the pad-steered curve, the special-shot
// patterns, and the hit-or-catch decision. All state lives in TQXBallRec and
// the ball's TZahyou; everything else is reached through TBallPeers.
#pragma once

#include <cstdint>
#include <span>

#include "data/glb_const.h"
#include "data/scene_data.h"
#include "data/zahyou.h"
#include "match/ball_peers.h"
#include "match/ball_rec.h"
#include "match/char_rec.h"
#include "match/shot_rec.h"

namespace qx {

class TSoundService;

// The links the ball works with; none is owned.
struct TBallLinks {
  TQXBallRec* Rec = nullptr;
  TZahyou* Pos = nullptr;
  const TQXConstBlock* Const = nullptr;
  std::span<const TQXRankRow> RankTable;  // 9 rows
  std::span<const TQXShotRec> ShotTable;  // 21 records
  const TQXOptionRec* Option = nullptr;   // the option record in use
  TBallPeers* Peers = nullptr;
  TSoundService* Sound = nullptr;  // null plays nothing
  bool DemoMode = false;           // the attract demo: the ball makes no sound
};

class TBallCore {
 public:
  explicit TBallCore(const TBallLinks& links) : l_(links) {}
  void Relink(const TBallLinks& links) { l_ = links; }

  TQXBallRec& Rec() { return *l_.Rec; }
  TZahyou& Pos() { return *l_.Pos; }
  TQXBallState State() const { return static_cast<TQXBallState>(l_.Rec->State); }

  // New match: clears position and record start, state loose, ball at the centre.
  void Init();
  // The per-frame step (match phase rules, timers, flight, zones, possession, sound).
  void Update();

  // Hit rectangle of this frame (none after the result, mpAfterResult).
  void UpdateHitBox();
  // While a shot or pass flies: find the first player in the hit box and resolve it.
  void CheckCollision();

  // The only writer of the ball's state (see the state rules of the ball).
  void SetBallState(TQXBallState state, bool flag);
  // Gives the ball to a player.
  void SetHolder(int side, int member);
  void StopBall();
  // Re-serves the ball above one half (side 0 or 1) or the centre line (-1).
  void DropBallAtCentre(int side);
  // Possession := side unless force is false and it already has it.
  void SetPossession(int side, bool force);
  // ScaleShotSpeed of v with the ball-speed option.
  int32_t ScaleBallSpeed(int32_t v) const;
  // Parabolic landing prediction with gravity g (once per flight; g <= 0 predicts nothing).
  void PredictLanding(int32_t g);
  // Owner and zone of the resting ball's landing point, then possession to its owner.
  void LandingZone();
  // Ball sound n at the ball's position; a looping one is followed every frame.
  void PlayBallSound(int32_t n, bool loop);
  void StopBallSound();

  // The current special's record, or null for an ordinary shot or a bad number.
  const TQXShotRec* SpecialRec() const;
  // Pk of the current special (0 without one).
  int32_t ShotParam(int k) const;

  // Ball direction code of the horizontal velocity with this frame's extras: -1 none, 0..7.
  static int BallDirCode(int32_t dx, int32_t dz);

 private:
  // --- flight ---
  void StepTimers();
  void FlyBall();
  // FlyBall's steps in order (the move itself between the first two).
  void AccelerateByState();
  void HitFloorOrCeiling();
  void HitWalls();
  void PredictByState();
  void ReboundShot();
  void BounceOffWalls(bool end_wall);
  void PredictShotLanding();
  void UpdateLandingZones();
  void PossessionTimer();
  void UpdateLoopSound();
  void CurveControl();
  // One curve hold counter: toward -lag while `first` is held (true), toward
  // +lag while its opposite is held, else 0.
  bool StepCurveHold(int32_t& hold, TPadDir first, int32_t lag);
  void SampleTrail();
  int ZoneOf(int32_t a, int32_t b, int32_t c, int& owner) const;
  int32_t OutfieldReach(int side, int member, int column) const;

  // --- special-shot patterns ---
  struct Aim {
    int32_t x = 0, y = 0, z = 0;     // distances (y 0 when flat)
    int32_t sx = 1, sy = 1, sz = 1;  // -1 when the point lies at a smaller coordinate
  };
  void RunPattern();
  bool NoAimTarget() const;
  Aim AimAt(const TZahyou& p) const;
  Aim AimFromBall() const;
  Aim AimAtThrower() const;
  // Scales the aim distances to speed and returns the new velocity (signs applied).
  void ScaleToSpeed(const Aim& a, int32_t speed, int32_t& vx, int32_t& vy, int32_t& vz) const;
  void Special1();
  void Special2();
  void Special4();
  void Special10();
  void Sp10Steer(int phase, const Aim& a, int32_t k, bool to_thrower);
  int32_t S(int32_t v) const;

  // --- hit and catch ---
  bool TestHit(int side, int member);
  bool FindHitPlayer();
  void ResolveHit(int side, int member);
  void Catch(int side, int member, long double hv);
  void Hit(int side, int member, long double hv, bool zdom);
  // Hit's steps in order.
  struct TKnock {
    long double Angle = 0;  // knock-back angle, radians
    long double Speed = 0;
    bool Knock = true;  // false: the player stays where it is
  };
  void CountHit(int side);
  bool HitMotion(int side, int member, bool pass, const TQXShotRec* sr);
  void KnockPlayer(TQXPlayerRec& pr, TZahyou& pp, const TKnock& kb, long double hv, bool zdom,
                   bool pass);
  void HurtPlayer(int side, int member, bool pass, bool zdom, const TQXShotRec* sr);
  void SetRecoveryCrouches(int side, int member);
  void ReboundOffPlayer(long double hv, int p, const TQXShotRec* sr);
  void SetDownTime(TQXPlayerRec& pr, int side, int member, int p, bool pass);
  bool CatchFacingOK(const TQXPlayerRec& pr, const TZahyou& pp, int d) const;
  int PowerIndex() const;
  bool CanAct(int side, int member);

  void PlayAt(int32_t n, bool restart);

  const TQXConstBlock& K() const { return *l_.Const; }
  const TQXRankRow& RankRow(int row) const;

  TBallLinks l_;
  bool moved_ = false;  // this frame's special pattern has placed the ball itself
};

}  // namespace qx
