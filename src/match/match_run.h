// One match from the start signal to the result, as the match scene, the
// headless runner and the tests drive it: the set-up of a new match, the
// fixed stepping order of the match objects, and the match's phase machine
// (start, countdown, play, result, the attract demo's walk-off). Its whole
// state is the ball record's clock fields, so a snapshot carries it.
//
// What the phase machine does outside the simulation (whistle, music,
// jingles, log lines, the floating numbers, waiting for the members of an
// online match, the demo's menu) goes through TMatchRunHooks, which a headless
// match leaves silent.
#pragma once

#include <cstdint>

#include "match/ball_rec.h"

namespace qx {

class TAllObTx;
class TAllObj;
struct TMatchEnv;

// The phase machine's frame counts.
// The clock a new match starts with before the start signal.
inline constexpr int32_t kStartSignalFrames = 30;
// The countdown from the start signal to play (the attract demo starts at once).
inline constexpr int32_t kCountdownFrames = 220;
inline constexpr int32_t kDemoCountdownFrames = 1;
// Frames after the final whistle when the result is announced (and the ball leaves the court).
inline constexpr int32_t kResultFrames = 90;
// Frames after the final whistle when the match is over (a button skips there after the result).
inline constexpr int32_t kMatchOverFrames = 450;
// Frames a new match waits before a snapshot is sent again in an online match.
inline constexpr int32_t kResyncFrames = 600;

// The game-time index the match uses: out of range (a bad file or peer) falls back to 10.
int32_t SafeGameTime(int32_t game_time);

// What the phase machine asks of the world around the simulation. Every call
// has a default that suits a match played alone without a screen.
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
  // Each step of the start phase: true once every member is there to start the countdown.
  virtual bool MembersReady() { return true; }
  // Each step of the countdown phase, before the countdown moves.
  virtual void BeforeCountdown() {}
  // Each step, right after the match objects moved.
  virtual void AfterObjects() {}
  // The step the result is announced (kResultFrames after the whistle).
  virtual void AnnounceResult() {}
  // Between the announcement and the end: true to end the result display now.
  virtual bool SkipResult() { return false; }
};

class TMatchRun {
 public:
  TMatchRun(TAllObTx& block, TAllObj& objs, TMatchEnv& env);

  // A new match: camera, objects in their fixed order, the kick-off ball, rebuild
  // requests and the clock (start signal, no winner, time by GameTime, the start phase).
  void Enter();
  // One step of the whole match: the phase's handler, the objects, the result.
  // True on every step once the match is over (kMatchOverFrames after the whistle, or the
  // attract demo has walked off).
  bool Step(TMatchRunHooks& hooks);
  // The match objects for one step, in the fixed order every peer keeps.
  void StepObjects(TMatchRunHooks& hooks);

  int32_t Winner() const;
  uint8_t Phase() const;

 private:
  // The start phase: on to the countdown once the members are there.
  bool StepStartSync(TMatchRunHooks& hooks);
  void StepCountdown(TMatchRunHooks& hooks);
  // Play: the clock, time up, beaten sides, the whistle.
  void StepPlay(TMatchRunHooks& hooks);
  // The result phases; true once the match is over.
  bool StepAfterWhistle(TMatchRunHooks& hooks);
  // The walk-off: true when both teams have left and the ball lies still.
  bool StepDemoEnd();

  TAllObTx& block_;
  TAllObj& objs_;
  TMatchEnv& env_;
};

}  // namespace qx
