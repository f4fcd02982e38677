// One match from the start signal to the result, as the match scene and the
// headless runner drive it: the set-up of a new match, the fixed stepping
// order of the match objects, and the match's phase machine (start,
// countdown, play, result, the attract demo's walk-off). Its whole state is
// the ball record's clock fields, so a snapshot carries it.
//
// What the phase machine does outside the simulation (whistle, music,
// jingles, log lines, the floating numbers) goes through TMatchRunHooks,
// which a headless match leaves silent.
#pragma once

#include <cstdint>

namespace qx {

class TAllObTx;
class TAllObj;
struct TMatchEnv;

// Match phases (the ball record's Phase byte).
enum TQXMatchPhase : uint8_t {
  mpStartSync = 0,  // waiting for the other members online
  mpCountdown = 1,
  mpPlay = 2,
  mpResult = 3,  // the first 90 frames after the whistle
  mpAfterResult = 4,
  mpDemoEnd = 5,  // the attract demo's players walk off
};

// The game-time index the match uses: out of range (a bad file or peer) falls back to 10.
int32_t SafeGameTime(int32_t gameTime);

// What the phase machine asks of the world around the simulation. Every call
// has a do-nothing default.
class TMatchRunHooks {
 public:
  virtual ~TMatchRunHooks() = default;
  // A line for the global text log ("開始:", "終了:" + frame counter).
  virtual void Log(const char* what) { (void)what; }
  // The start whistle (special effect 6).
  virtual void StartWhistle() {}
  // The match music for the court.
  virtual void StartMusic() {}
  // All music stops at the final whistle.
  virtual void StopMusic() {}
  // One step of the floating numbers.
  virtual void StepNumbers() {}
};

class TMatchRun {
 public:
  TMatchRun(TAllObTx& block, TAllObj& objs, TMatchEnv& env);

  // A new match: camera, objects in their fixed order, the kick-off ball, rebuild
  // requests and the clock (countdown 30, no winner, time by GameTime, phase 0).
  void Enter();
  // Phase 0 offline: straight to the countdown (220 frames, 1 in the demo).
  void StartOffline();
  // The countdown phase for one step (online: the caller clears its lag bookkeeping).
  void StepCountdown(TMatchRunHooks& hooks);
  // The match objects for one step, in the fixed order every peer keeps.
  void StepObjects(TMatchRunHooks& hooks);
  // Play: the clock, time up, beaten sides, the whistle. True on the step a winner is set.
  bool StepPlay(TMatchRunHooks& hooks);
  // Phases 3 and 4 count the frames since the whistle; true on the step they reach 90.
  bool StepAfterWhistle();
  // Phase 5: frames + 1; true when both teams have left and the ball lies still.
  bool StepDemoEnd();
  // Enter's whole offline step (phases, objects, result) as the headless runner uses it.
  // True once the match is over (450 frames after the whistle, or the demo has walked off).
  bool StepOffline(TMatchRunHooks& hooks);

  int32_t Winner() const;
  uint8_t Phase() const;

 private:
  TAllObTx& block_;
  TAllObj& objs_;
  TMatchEnv& env_;
};

}  // namespace qx
