#include "app/loop/frame_loop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "app/loop/frame_scenes.h"
#include "app/loop/frame_view.h"
#include "app/net/lock_step_glue_api.h"
#include "app/net/room_net.h"
#include "app/net/session_dispatcher_api.h"
#include "app/shell/shell_flags.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "platform/clock.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

// Log texts, Shift-JIS.
constexpr char kCatchUpText[] =
    "\x92\xca\x8f\xed\x83\x58\x83\x4c\x83\x62\x83\x76:";  // 通常スキップ:
constexpr char kLagSkipText[] =
    "\x83\x89\x83\x4f\x83\x58\x83\x4c\x83\x62\x83\x76:";  // ラグスキップ:
constexpr char kLagWaitText[] =
    "\x83\x89\x83\x4f\x83\x45\x83\x47\x83\x43\x83\x67:";  // ラグウエイト:
constexpr char kPauseText[] = "- PAUSE -";
constexpr char kWaitText[] = "- WAIT -";
constexpr char kWaitLogText[] =
    "\x93\xfc\x97\xcd\x91\xd2\x82\xbf ID:";  // 入力待ち ID:
// Held frames before the title bar says the match waits (a second) and the room log names
// the member waited for.
constexpr int32_t kWaitShownAfter = 60;
// The wait's title stays this many drawn frames after each held frame, so it never blinks.
constexpr int32_t kWaitMessageFrames = 2;
constexpr int32_t kPauseMessageFrames = 60;
constexpr int kPauseButton = 2;  // button index 2 (the third button) pauses
constexpr int kPauseEffect = 1;  // special effect played on pause
constexpr int64_t kCaptionRefreshMs = 1000;
constexpr int64_t kUsPerSecond = 1'000'000;
constexpr int64_t kUsPerMs = 1000;
constexpr uint8_t kPausedOneStep = 2;

}  // namespace

TFrameLoop::TFrameLoop(const TFrameLoopLinks& links, TPacing pacing)
    : links_(links), pacing_(pacing) {
  last_frame_time_ = GetClock();
  now_time_ = last_frame_time_;
  caption_tick_ = TickMs();
}

double TFrameLoop::GetClock() const {
  const platform::Clock& clock = *links_.Clock;
  const int64_t ticks = clock.Now();
  const int64_t freq = clock.Frequency();
  // Whole seconds and the rest apart, so large counters keep their precision.
  return static_cast<double>(ticks / freq) + static_cast<double>(ticks % freq) / freq;
}

int64_t TFrameLoop::TickUs() const {
  const platform::Clock& clock = *links_.Clock;
  const int64_t ticks = clock.Now();
  const int64_t freq = clock.Frequency();
  return ticks / freq * kUsPerSecond + ticks % freq * kUsPerSecond / freq;
}

int64_t TFrameLoop::TickMs() const {
  return TickUs() / kUsPerMs;
}

void TFrameLoop::RestartSchedule() {
  last_frame_time_ = GetClock();
}

void TFrameLoop::StartScheduleNow() {
  RestartSchedule();
  due_now_ = true;
}

void TFrameLoop::Log(const std::string& text, bool to_room_log) {
  if (to_room_log) {
    links_.Net->AddRoomLog(text);
  }
  links_.Glb->AddLog(text);
}

void TFrameLoop::FrameStep() {
  // The rest of a failed frame is dropped; what failed goes to the text log,
  // and the next close request closes at once.
  step_start_us_ = TickUs();
  try {
    FrameStepBody();
    MeasureProc(step_start_us_);
  } catch (const std::exception& e) {
    StopOnFailure(e.what());
  } catch (...) {
    StopOnFailure("unknown exception");
  }
}

void TFrameLoop::StopOnFailure(std::string_view what) {
  links_.Glb->AddLog("frame step failed: " + std::string(what));
  links_.Glb->ErrFlag.store(1);
}

void TFrameLoop::FrameStepBody() {
  TGlobalVEK& glb = *links_.Glb;
  TFrameScenes& scenes = *links_.Scenes;
  const bool paced = pacing_ == TPacing::kPaced;

  PollNet();
  now_time_ = GetClock();
  // The first frame after StartScheduleNow neither catches up nor waits.
  const bool waits = paced && !due_now_;
  due_now_ = false;
  if (waits && glb.Sync.ResyncMode.load() != kResyncHeld) {
    CatchUpSkip();
  }
  if (waits) {
    LagWait();
    step_start_us_ = TickUs();  // the wait for the period is not processing time
  }
  last_frame_time_ = now_time_;
  if (glb.Sync.ResyncMode.load() != kResyncHeld) {
    links_.Glue->CopyNetKeys();
  }
  int32_t countdown = glb.Sync.ResyncCountdown.load();
  if (countdown > 0) {
    --countdown;
  } else if (countdown < 0) {
    ++countdown;
  }
  glb.Sync.ResyncCountdown.store(countdown);
  if (countdown == 0 && glb.Sync.ResyncMode.load() == kResyncRestarted) {
    glb.Sync.ResyncMode.store(kResyncNone);
  }
  links_.Glue->HandleSyncState();
  if (links_.Glue->CheckResync()) {
    // A snapshot is under way: hold the logic, no send, no switch.
    links_.Clock->Sleep(std::chrono::milliseconds(1));
    return;
  }
  const int32_t waited = links_.Glue->MemberWaitedFor();
  if (waited != kNoMemberWaited) {
    // A member's input of this frame has not come: no hash, no step, no send, no switch.
    HoldForInput(waited);
    return;
  }
  EndHold();
  scenes.MakeSyncHash();
  glb.IncFrame();
  UpdateSkipRsv();
  CheckPause();
  if (links_.StateKeys != nullptr && !links_.Net->IsActive()) {
    links_.StateKeys->CheckStateKeys();
  }
  if (links_.Flags->Paused.load() == 1) {
    // Only the pads are read, so the unpause press is seen.
    scenes.ReadPadsOnly();
    return;
  }
  RunSteps();
  if (links_.Flags->Paused.load() == kPausedOneStep) {
    links_.Flags->Paused.store(1);  // the single step is done
  }
  scenes.SwitchScene();
}

void TFrameLoop::HoldForInput(int32_t member) {
  TGlobalVEK& glb = *links_.Glb;
  links_.Glue->HeldPass();
  ++held_passes_;
  if (held_passes_ == kWaitShownAfter) {
    Log(kWaitLogText + std::to_string(member), true);
  }
  if (held_passes_ >= kWaitShownAfter) {
    glb.SetStatusMsg(kWaitText, kWaitMessageFrames);
  }
  links_.Clock->Sleep(std::chrono::milliseconds(1));
}

void TFrameLoop::EndHold() {
  if (held_passes_ == 0) {
    return;
  }
  held_passes_ = 0;
  // The held frames are not made up by catch-up steps: the schedule starts afresh.
  RestartSchedule();
}

void TFrameLoop::RunSteps() {
  TGlobalVEK& glb = *links_.Glb;
  TFrameScenes& scenes = *links_.Scenes;
  // The developer's game speed never applies in a room: the peers would stall.
  const int32_t speed = links_.Net->IsActive() ? 0 : links_.Flags->GameSpeed.load();
  if (DevDataMode == 1 && speed > 0) {
    for (int32_t i = 0; i <= speed; ++i) {
      scenes.Step(false);
    }
    return;
  }
  scenes.Step(false);
  glb.Sync.ResyncFlag.store(0);
  RunLagSteps();
  links_.Glue->SendSceneSync();
}

void TFrameLoop::MeasureProc(int64_t start_us) {
  if (proc_start_us_ < 0) {
    proc_start_us_ = start_us;
  }
  const int32_t divisor = links_.Flags->DrawDivisor.load();
  if (divisor > 1 && draw_countdown_ > 0) {
    --draw_countdown_;  // the measurement spans the whole cycle
    return;
  }
  draw_countdown_ = divisor - 1;
  proc_max_us_ = std::max(proc_max_us_, TickUs() - proc_start_us_);
  proc_start_us_ = -1;
}

void TFrameLoop::PollNet() {
  TRoomNet& net = *links_.Net;
  if (!net.IsActive() || net.IsHost()) {
    return;
  }
  // In a match a snapshot may be on its way, and the host holds until we have it: every frame.
  const int32_t interval = links_.Scenes->IsMatchScene() ? 1 : kPollInterval;
  if (poll_count_ < interval) {
    ++poll_count_;
  }
  if (poll_count_ < interval) {
    return;
  }
  poll_count_ = 0;
  if (net.PollClient()) {
    links_.Clock->Sleep(std::chrono::milliseconds(10));
    net.ProcessPendingMessages();
    // Bytes are flowing (a snapshot may be half in): the next frame reads again.
    poll_count_ = kPollInterval;
  }
}

void TFrameLoop::CatchUpSkip() {
  TGlobalVEK& glb = *links_.Glb;
  TFrameScenes& scenes = *links_.Scenes;
  if (links_.Flags->Paused.load() != 0 || !scenes.IsMatchScene()) {
    return;
  }
  if (now_time_ - last_frame_time_ <= kFramePeriod) {
    return;
  }
  overrun_ = (now_time_ - last_frame_time_) - kFramePeriod;
  // A catch-up step whose inputs have not all come ends the catch-up, and only it.
  for (int i = 0; i < kMaxCatchUpSteps && overrun_ > 0 &&
                  links_.Glue->MemberWaitedFor() == kNoMemberWaited;
       ++i) {
    Log(kCatchUpText + std::to_string(glb.LDt.Loop_c.load()), false);
    scenes.MakeSyncHash();
    glb.IncFrame();
    glb.LDt.SkipCount.fetch_add(1);
    last_frame_time_ += kFramePeriod;
    scenes.Step(true);
    now_time_ = GetClock();
    overrun_ = (now_time_ - last_frame_time_) - kFramePeriod;
  }
}

void TFrameLoop::LagWait() {
  TGlobalVEK& glb = *links_.Glb;
  int32_t periods = 1;
  const int32_t skip_rsv = glb.LDt.SkipRsv.load();
  if (skip_rsv < 0 && links_.Scenes->IsNetMatchPlaying() &&
      glb.Sync.ResyncMode.load() == kResyncNone) {
    // A guest ahead of the host waits extra periods (never more than the
    // catch-up limit, whatever the counter says).
    periods = static_cast<int32_t>(std::min<int64_t>(-int64_t{skip_rsv}, kMaxCatchUpSteps)) + 1;
    Log(kLagWaitText + std::to_string(glb.LDt.Loop_c.load()) +
            " SkipRsv:" + std::to_string(skip_rsv),
        true);
  }
  const double due = periods * kFramePeriod;
  // The frame is due at the first clock reading more than `due` past the
  // base; the clock waits to the tick before that. The loop only guards
  // against the rounding between seconds and ticks.
  platform::Clock& clock = *links_.Clock;
  const double deadline = (last_frame_time_ + due) * static_cast<double>(clock.Frequency());
  while (now_time_ - last_frame_time_ <= due) {
    clock.WaitPast(std::max(static_cast<int64_t>(deadline), clock.Now()));
    now_time_ = GetClock();
  }
}

void TFrameLoop::UpdateSkipRsv() {
  TGlobalVEK& glb = *links_.Glb;
  TRoomNet& net = *links_.Net;
  if (!net.IsActive()) {
    // No host to keep level with: a correction left from a session that
    // ended (a dropped connection mid-match) must not run lag steps offline.
    glb.LDt.SkipRsv.store(0);
    return;
  }
  const bool playing = links_.Scenes->IsNetMatchPlaying();
  const int32_t own = net.OwnSlot();
  if (net.IsHost()) {
    glb.LDt.SkipRsv.store(0);
    // The host tells each guest how far behind the host it is: the guest's
    // side of this rule needs the word to catch up.
    std::array<int16_t, kMembers> words{};
    if (playing) {
      std::array<uint32_t, kMembers> newest{};
      std::array<bool, kMembers> present{};
      for (int m = 0; m < kMembers; ++m) {
        newest[m] = glb.Keys.UseRcvDtAll[m].Frame;
        present[m] = glb.Keys.InExchange.Has(m);
      }
      words = HostLagWords(glb.LDt.Loop_c.load(), newest, present, own);
    }
    links_.Glue->SetHostLagWords(words);
    return;
  }
  if (!playing || own < 0 || own >= kMembers) {
    glb.LDt.SkipRsv.store(0);
    return;
  }
  const int32_t host_lag = glb.Keys.UseRcvDtAll[0].Lag[own];
  glb.LDt.SkipRsv.store(ComputeSkipRsv(host_lag, glb.LDt.PeerLag.load()));
}

void TFrameLoop::RunLagSteps() {
  TGlobalVEK& glb = *links_.Glb;
  TFrameScenes& scenes = *links_.Scenes;
  const int32_t skip_rsv = glb.LDt.SkipRsv.load();
  const int32_t steps = std::min(skip_rsv, kMaxCatchUpSteps);
  // A lag step whose inputs have not all come ends the lag steps, and only them.
  for (int32_t i = 0; i < steps && links_.Glue->MemberWaitedFor() == kNoMemberWaited; ++i) {
    Log(kLagSkipText + std::to_string(glb.LDt.Loop_c.load()) +
            " SkipRsv:" + std::to_string(skip_rsv),
        true);
    scenes.MakeSyncHash();
    glb.IncFrame();
    glb.LDt.SkipCount.fetch_add(1);
    scenes.Step(true);
  }
}

void TFrameLoop::CheckPause() {
  TGlobalVEK& glb = *links_.Glb;
  TFrameScenes& scenes = *links_.Scenes;
  TShellFlags& flags = *links_.Flags;
  // A room taken down in the match leaves for the disconnect screen on this frame's step: a
  // pause would hold the cut back.
  if (links_.Net->IsActive() || glb.Net.NetEvents.DemoMode.load() != 0 ||
      glb.Net.NetEvents.CutFlag.load() != 0) {
    return;
  }
  if (scenes.IsMatchPlaying()) {
    const bool pressed = scenes.PadButtonPressed(0, kPauseButton) ||
                         (scenes.BothSidesHuman() && scenes.PadButtonPressed(1, kPauseButton));
    if (!pressed) {
      return;
    }
    if (flags.Paused.load() == 0) {
      flags.Paused.store(1);
      glb.SetStatusMsg(kPauseText, kPauseMessageFrames);
      links_.Sound->PlaySSE(kPauseEffect, false, 0);
      if (!volumes_halved_) {
        links_.Sound->HalveVolume();
        volumes_halved_ = true;
      }
    } else {
      flags.Paused.store(0);
      RestoreVolumes();
      RestartSchedule();  // no catch-up after a pause
      glb.ClearStatusMsg();
    }
  } else if (flags.Paused.load() != 0) {
    flags.Paused.store(0);
    RestoreVolumes();
  }
}

void TFrameLoop::RestoreVolumes() {
  // A pause that did not halve them (the developer's pause key) leaves them as they are.
  if (volumes_halved_) {
    links_.Sound->DoubleVolume();
    volumes_halved_ = false;
  }
}

std::string TFrameLoop::DeveloperCaption() const {
  return "qxzdbg (Ver.2.5)  - FPS " + std::to_string(frames_drawn_) + " - Skip " +
         std::to_string(links_.Glb->LDt.SkipCount.load()) + " - Draw" +
         std::to_string(draw_max_us_) + "us/L" + " - Proc" + std::to_string(proc_max_us_) + "us/L";
}

bool InlineSyncCall(const std::function<void()>& fn) {
  fn();
  return true;
}

bool TFrameLoop::RunWindowJobs(const TSyncCaller& sync) {
  if (!sync([this] { links_.Dispatcher->Dispatch(); })) {
    return false;
  }
  return sync([this] { SyncDraw(); });
}

bool TFrameLoop::RunFrame(const TSyncCaller& sync) {
  FrameStep();
  return RunWindowJobs(sync);
}

void TFrameLoop::RunFramesInline(int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    RunFrame(InlineSyncCall);
  }
}

void TFrameLoop::SyncDraw() {
  if (links_.Flags->NoDraw.load() == 0) {
    DrawFrame();
  }
}

void TFrameLoop::DrawFrame() {
  const TShellFlags& flags = *links_.Flags;
  TFrameView* view = links_.View;
  // Without a view (a headless run that draws nothing) only the logic runs.
  if (view == nullptr || flags.NoDraw.load() != 0 || flags.DisplayReady.load() == 0 ||
      view->IsMinimised()) {
    return;
  }
  const int64_t start = TickUs();
  links_.Scenes->Draw();
  view->Flush();
  view->Present();
  draw_max_us_ = std::max(draw_max_us_, TickUs() - start);
  ++frames_drawn_;
  UpdateCaption();
  if constexpr (DevDataMode == 1) {
    UpdateWatchText();
  }
}

void TFrameLoop::UpdateWatchText() {
  const TGlobalVEK& glb = *links_.Glb;
  std::vector<std::string> lines;
  if (links_.Flags->DebugTextOn.load() != 0) {
    for (size_t i = 0; i < glb.Dev.WatchNames.size(); ++i) {
      if (!glb.Dev.WatchNames[i].empty()) {
        lines.resize(i + 1);
        lines[i] = glb.Dev.WatchTexts[i];
      }
    }
  }
  if (lines != watch_shown_) {
    links_.View->SetWatchText(lines);
    watch_shown_ = std::move(lines);
  }
}

void TFrameLoop::UpdateCaption() {
  TGlobalVEK& glb = *links_.Glb;
  TFrameView& view = *links_.View;
  const int64_t now = TickMs();
  bool shown = false;
  const std::string renderer_message = view.RendererMessage();
  const std::string motion_error = glb.ErrText();
  if (!renderer_message.empty()) {
    view.SetCaption(renderer_message);
    shown = true;
  } else if (!motion_error.empty()) {
    view.SetCaption(motion_error);
    shown = true;
  } else if (glb.StatusFrames() > 0) {
    view.SetCaption(glb.StatusMsg());
    shown = true;
  }
  glb.TickStatusMsg();  // counts down on every drawn frame, shown or not
  if (now - caption_tick_ > kCaptionRefreshMs) {
    if (view.IsWindowed() && !shown) {
      view.SetCaption(DevDataMode == 1 ? DeveloperCaption() : view.WindowTitle());
    }
    frames_drawn_ = 0;
    draw_max_us_ = 0;
    proc_max_us_ = 0;
    glb.LDt.SkipCount.store(0);
    caption_tick_ = now;
  }
}

}  // namespace qx
