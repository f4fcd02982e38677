// One frame of the game: the 60 Hz schedule, catch-up steps when the match
// falls behind the clock, a guest's lag correction, pause, the scene
// controller's logic and the scene switch; then, on the window thread, the
// session dispatcher and the draw. The loop thread (or a headless runner)
// calls RunFrame over and over.
//
// Time comes from an injected clock, so the schedule can be driven by a
// manual clock in tests. Unpaced runs (headless, as fast as possible) skip
// both the wait and the catch-up: there is no wall-clock schedule to keep.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/loop/frame_pacing.h"

namespace platform {
class Clock;
}

namespace qx {

class TFrameScenes;
class TGlobalVEK;
class TLockStepGlue;
class TRoomNet;
class TSoundService;
class TFrameView;
class TSessionDispatcher;
struct TShellFlags;

enum class TPacing : uint8_t {
  kPaced,    // one frame every period of the schedule
  kUnpaced,  // as fast as the logic runs; no wait, no catch-up
};

// The developer edition's save-state buttons, tested once per frame after the pause.
class TStateKeys {
 public:
  virtual ~TStateKeys() = default;
  virtual void CheckStateKeys() = 0;
};

// Everything a frame touches; nothing is owned. View may be null (headless).
struct TFrameLoopLinks {
  platform::Clock* Clock = nullptr;
  TFrameScenes* Scenes = nullptr;
  TGlobalVEK* Glb = nullptr;
  TShellFlags* Flags = nullptr;
  TRoomNet* Net = nullptr;
  TLockStepGlue* Glue = nullptr;
  TSoundService* Sound = nullptr;
  TFrameView* View = nullptr;
  TSessionDispatcher* Dispatcher = nullptr;
  TStateKeys* StateKeys = nullptr;  // developer edition; null otherwise
};

// Runs a routine on the window thread and waits for it, rethrowing its
// exception; false when the window thread is shutting down and the routine did not run.
using TSyncCaller = std::function<bool(const std::function<void()>&)>;

// Runs the routine at once on the calling thread (headless runs, tests).
bool InlineSyncCall(const std::function<void()>& fn);

class TFrameLoop {
 public:
  TFrameLoop(const TFrameLoopLinks& links, TPacing pacing);

  // Seconds from the clock.
  double GetClock() const;
  // LastFrameTime := the clock: the schedule starts afresh (start-up, end of
  // pause, after a resynchronisation), so no catch-up follows.
  void RestartSchedule();
  // Start-up: the schedule starts afresh and the next frame is due at once,
  // without waiting a period and without catching up.
  void StartScheduleNow();

  // One frame's logic (loop thread). An exception inside drops the rest of the
  // frame and sets the global error flag; the loop goes on.
  void FrameStep();
  // The two window-thread jobs of a frame: the session dispatcher, then SyncDraw.
  // An exception from either comes back out of the sync caller. False when the
  // window thread is shutting down.
  bool RunWindowJobs(const TSyncCaller& sync);
  // FrameStep, then RunWindowJobs.
  bool RunFrame(const TSyncCaller& sync);
  // Count frames with the window jobs run inline (headless runs).
  void RunFramesInline(int64_t count);

  // Window thread: unless NoDraw, DrawFrame.
  void SyncDraw();
  // Window thread (also the settings dialog's timer): scene draw, flush,
  // present, caption; nothing when NoDraw, before DisplayReady or when minimised.
  void DrawFrame();

  double LastFrameTime() const { return last_frame_time_; }
  int32_t FramesDrawn() const { return frames_drawn_; }
  // The developer's speed keys count the drawn frames afresh (window jobs, loop waiting).
  void ResetFramesDrawn() { frames_drawn_ = 0; }
  // The longest processing time of a frame since the caption refresh, the wait for the
  // frame's period left out.
  int64_t ProcMaxUs() const { return proc_max_us_; }

 private:
  void FrameStepBody();
  // Logs what stopped a frame, then raises ErrFlag.
  void StopOnFailure(std::string_view what);
  void PollNet();
  void CatchUpSkip();
  void LagWait();
  void UpdateSkipRsv();
  void CheckPause();
  void RunLagSteps();
  // A frame held for a member's input, and the first frame after such frames.
  void HoldForInput(int32_t member);
  void EndHold();
  void UpdateCaption();
  void RunSteps();
  void RestoreVolumes();
  std::string DeveloperCaption() const;
  // The developer watches over the picture while the debug text is on.
  void UpdateWatchText();
  void MeasureProc(int64_t start_us);
  void Log(const std::string& text, bool to_room_log);
  // The loop's clock in microseconds and in milliseconds.
  int64_t TickUs() const;
  int64_t TickMs() const;

  const TFrameLoopLinks links_;
  const TPacing pacing_;
  double last_frame_time_ = 0;  // when the previous frame's wait ended: the schedule's base
  double now_time_ = 0;         // the latest clock reading
  double overrun_ = 0;          // how far the clock is beyond one period past the base
  int32_t poll_count_ = 0;      // guest: frames toward the next TCP poll
  int32_t held_passes_ = 0;     // frames held in a row for a member's input
  int32_t frames_drawn_ = 0;    // frames drawn since the caption was refreshed
  std::vector<std::string> watch_shown_;  // the watch lines last handed to the view
  int64_t caption_tick_ = 0;              // when the caption was last refreshed, ms
  bool due_now_ = false;                  // the next frame starts without a wait
  bool volumes_halved_ = false;  // the pause halved the volumes; only then are they doubled
  int32_t draw_countdown_ = 0;   // frames left of one DrawDivisor cycle
  int64_t proc_start_us_ = -1;   // start of the processing time being measured
  int64_t step_start_us_ = 0;    // when this frame's work began, after its period's wait
  int64_t proc_max_us_ = 0;      // longest processing time since the caption refresh
  int64_t draw_max_us_ = 0;      // longest draw since the caption refresh
};

}  // namespace qx
