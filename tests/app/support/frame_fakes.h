// Recording stand-ins for what the frame loop and the scene controller call,
// and a clock that moves only when the code under test sleeps or polls it.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/loop/frame_scenes.h"
#include "app/loop/frame_view.h"
#include "app/net/lock_step_glue_api.h"
#include "app/net/room_net.h"
#include "app/net/session_dispatcher_api.h"
#include "app/scene/scene_input.h"
#include "platform/clock.h"
#include "sound_input/sound_service.h"

namespace qx::test {

// Microsecond ticks. Each Sleep advances by the time asked; each reading
// advances by SpinStep, standing for the time one poll of the counter takes.
class TStepClock final : public platform::Clock {
 public:
  int64_t Now() const override {
    const int64_t t = now_;
    now_ += SpinStep;
    return t;
  }
  int64_t Frequency() const override { return 1'000'000; }
  void Sleep(std::chrono::microseconds d) override {
    SleepTimes.push_back(now_);
    now_ += d.count();
  }
  // Lands on the first tick past the deadline, as a wait that ends on time.
  void WaitPast(int64_t deadline) override {
    WaitDeadlines.push_back(deadline);
    now_ = std::max(now_, deadline + 1);
  }
  void Yield() override {}
  void Advance(int64_t us) { now_ += us; }
  int64_t Peek() const { return now_; }

  int64_t SpinStep = 1;
  std::vector<int64_t> SleepTimes;     // the counter at each Sleep call
  std::vector<int64_t> WaitDeadlines;  // the deadline of each WaitPast call

 private:
  mutable int64_t now_ = 5'000'000;
};

// Records each call in order; answers the loop's questions from its fields.
class TRecordingScenes : public TFrameScenes {
 public:
  void Step(bool catch_up) override {
    Calls.push_back(catch_up ? "Step(catch-up)" : "Step");
    if (ThrowOnStep) {
      throw std::runtime_error("step failed");
    }
  }
  void ReadPadsOnly() override { Calls.push_back("ReadPadsOnly"); }
  void SwitchScene() override { Calls.push_back("SwitchScene"); }
  void MakeSyncHash() override { Calls.push_back("MakeSyncHash"); }
  void Draw() override { Calls.push_back("Draw"); }
  bool IsMatchScene() const override { return MatchScene; }
  bool IsMatchPlaying() const override { return MatchScene && Playing; }
  bool IsNetMatchPlaying() const override { return NetMatch && IsMatchPlaying(); }
  bool PadButtonPressed(int pad, int button) const override {
    return button == 2 && pad >= 0 && pad < 2 && PausePressed[pad];
  }
  bool BothSidesHuman() const override { return BothHuman; }

  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : Calls) {
      n += c == call ? 1 : 0;
    }
    return n;
  }

  std::vector<std::string> Calls;
  bool MatchScene = false;
  bool Playing = false;
  bool NetMatch = false;
  bool BothHuman = false;
  bool ThrowOnStep = false;
  std::array<bool, 2> PausePressed{};
};

// The lock-step glue writing into the same call list as the scenes.
class TRecordingGlue final : public TLockStepGlue {
 public:
  explicit TRecordingGlue(std::vector<std::string>& calls) : calls_(calls) {}
  void CopyNetKeys() override { calls_.push_back("CopyNetKeys"); }
  void HandleSyncState() override { calls_.push_back("HandleSyncState"); }
  bool CheckResync() override {
    calls_.push_back("CheckResync");
    return Hold;
  }
  // A query: asked before every step, so it is not written into the call list.
  int32_t MemberWaitedFor() override { return StepsBeforeWait-- > 0 ? kNoMemberWaited : Waited; }
  void HeldPass() override { calls_.push_back("HeldPass"); }
  void SendSceneSync() override { calls_.push_back("SendSceneSync"); }
  void SetHostLagWords(const std::array<int16_t, 4>& words) override { LagWords = words; }

  bool Hold = false;
  int32_t Waited = kNoMemberWaited;  // the member whose input has not come
  int32_t StepsBeforeWait = 0;       // answers that find every input in before Waited holds
  std::array<int16_t, 4> LagWords{};

 private:
  std::vector<std::string>& calls_;
};

// A room as host or guest (or offline when Active is false).
class TFakeNet final : public TRoomNet {
 public:
  bool IsActive() const override { return Active; }
  int32_t OwnSlot() const override { return Own; }
  bool IsHost() const override { return Host; }
  bool IsMember(int32_t m) const override { return m >= 0 && m < 4 && Members[m]; }
  bool PollClient() override {
    ++Polls;
    return PollReads;
  }
  void ProcessPendingMessages() override { ++Processed; }
  void AddRoomLog(std::string_view text) override { RoomLog.emplace_back(text); }
  void LeaveRoom() override {}

  bool Active = false;
  bool Host = false;
  int32_t Own = 0;
  std::array<bool, 4> Members{true, false, false, false};
  bool PollReads = false;
  int Polls = 0;
  int Processed = 0;
  std::vector<std::string> RoomLog;
};

// Counts the calls the pause and the controller make; plays nothing.
class TRecordingSound final : public TSoundService {
 public:
  void SetVolume(int32_t music, int32_t effects) override {
    Music = music;
    Effects = effects;
  }
  int32_t PanWidth() const override { return 0; }
  void PlaySE(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  bool AdjustSE(int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
  void StopSE(int32_t) override {}
  void PlaySSE(int32_t n, bool, int32_t) override { Played.push_back(n); }
  void PlaySSESide(int32_t, int32_t) override {}
  void RequestSSE(int32_t n) override { Requested.push_back(n); }
  void Update() override { ++Updates; }
  void PlayBGM(int32_t) override {}
  void StopBGM(int32_t) override {}
  bool IsBGMPlaying(int32_t) const override { return false; }
  void StopAll() override {}
  void HalveVolume() override { ++Halved; }
  void DoubleVolume() override { ++Doubled; }
  void Mute(bool, bool) override {}

  int32_t Music = -1;
  int32_t Effects = -1;
  std::vector<int32_t> Played;
  std::vector<int32_t> Requested;
  int Updates = 0;
  int Halved = 0;
  int Doubled = 0;
};

class TRecordingDispatcher final : public TSessionDispatcher {
 public:
  explicit TRecordingDispatcher(std::vector<std::string>& calls) : calls_(calls) {}
  void Dispatch() override { calls_.push_back("Dispatch"); }

 private:
  std::vector<std::string>& calls_;
};

class TRecordingView final : public TFrameView {
 public:
  explicit TRecordingView(std::vector<std::string>& calls) : calls_(calls) {}
  bool IsMinimised() const override { return Minimised; }
  void Flush() override { calls_.push_back("Flush"); }
  void Present() override { calls_.push_back("Present"); }
  bool IsWindowed() const override { return true; }
  std::string RendererMessage() const override { return RendererText; }
  std::string WindowTitle() const override { return "qxz2.5t"; }
  void SetCaption(std::string_view text) override { Captions.emplace_back(text); }

  bool Minimised = false;
  std::string RendererText;
  std::vector<std::string> Captions;

 private:
  std::vector<std::string>& calls_;
};

}  // namespace qx::test
