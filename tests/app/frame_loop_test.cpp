#include "app/loop/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/shell_flags.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "platform/clock.h"
#include "support/frame_fakes.h"
#include "support/temp_program_folder.h"

namespace qx {
namespace {

using test::TFakeNet;
using test::TRecordingDispatcher;
using test::TRecordingGlue;
using test::TRecordingScenes;
using test::TRecordingSound;
using test::TRecordingView;
using test::TStepClock;

constexpr int64_t kPeriodUs = 16'667;  // a little over one period, in clock ticks

class FrameLoopTest : public ::testing::Test {
 protected:
  FrameLoopTest() : glue(scenes.Calls), dispatcher(scenes.Calls), view(scenes.Calls) {
    glb = std::make_unique<TGlobalVEK>();
    flags.DisplayReady.store(1);
  }

  TFrameLoop& MakeLoop(TPacing pacing = TPacing::kPaced, bool with_view = false) {
    TFrameLoopLinks links;
    links.Clock = &clock;
    links.Scenes = &scenes;
    links.Glb = glb.get();
    links.Flags = &flags;
    links.Net = &net;
    links.Glue = &glue;
    links.Sound = &sound;
    links.View = with_view ? &view : nullptr;
    links.Dispatcher = &dispatcher;
    loop = std::make_unique<TFrameLoop>(links, pacing);
    return *loop;
  }

  int32_t LoopC() const { return glb->LDt.Loop_c.load(); }

  // Puts frame number and lag words into received key record m.
  void SetUseRecord(int m, uint32_t frame, std::array<int16_t, kMembers> lag = {}) {
    glb->Keys.UseRcvDtAll[m].Frame = frame;
    std::copy(lag.begin(), lag.end(), glb->Keys.UseRcvDtAll[m].Lag);
  }

  test::TTempProgramFolder folder;
  TStepClock clock;
  TRecordingScenes scenes;
  TRecordingGlue glue;
  TRecordingDispatcher dispatcher;
  TRecordingView view;
  TFakeNet net;
  TRecordingSound sound;
  TShellFlags flags;
  std::unique_ptr<TGlobalVEK> glb;
  std::unique_ptr<TFrameLoop> loop;
};

TEST_F(FrameLoopTest, OneFrameRunsItsStepsInOrder) {
  TFrameLoop& loop = MakeLoop(TPacing::kPaced, true);
  loop.RunFrame(InlineSyncCall);
  const std::vector<std::string> expected = {
      "CopyNetKeys", "HandleSyncState", "CheckResync", "MakeSyncHash", "Step",   "SendSceneSync",
      "SwitchScene", "Dispatch",        "Draw",        "Flush",        "Present"};
  EXPECT_EQ(scenes.Calls, expected);
  EXPECT_EQ(LoopC(), 1);
}

TEST_F(FrameLoopTest, FrameCounterMovesBetweenHashAndStep) {
  // The hash of a frame is taken before the counter moves, the step after it.
  struct Probe : TRecordingScenes {
    TGlobalVEK* glb = nullptr;
    std::vector<int32_t> at_hash, at_step;
    void MakeSyncHash() override { at_hash.push_back(glb->LDt.Loop_c.load()); }
    void Step(bool) override { at_step.push_back(glb->LDt.Loop_c.load()); }
  } probe;
  probe.glb = glb.get();
  TFrameLoopLinks links{&clock, &probe, glb.get(), &flags,     &net,
                        &glue,  &sound, nullptr,   &dispatcher};
  TFrameLoop loop(links, TPacing::kPaced);
  loop.FrameStep();
  loop.FrameStep();
  EXPECT_EQ(probe.at_hash, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(probe.at_step, (std::vector<int32_t>{1, 2}));
}

TEST_F(FrameLoopTest, HeldFrameStopsAfterTheResyncCheck) {
  TFrameLoop& loop = MakeLoop();
  glue.Hold = true;
  loop.FrameStep();
  EXPECT_EQ(scenes.Calls,
            (std::vector<std::string>{"CopyNetKeys", "HandleSyncState", "CheckResync"}));
  EXPECT_EQ(LoopC(), 0);
}

// "入力待ち ID:" as the room log writes it.
constexpr char kWaitLogText[] = "\x93\xfc\x97\xcd\x91\xd2\x82\xbf ID:";
constexpr int kWaitedMember = 2;
constexpr int kFramesToTheWaitText = 60;  // a second of held frames

TEST_F(FrameLoopTest, AFrameHeldForAnInputStepsNothingAndSaysSoAfterASecond) {
  TFrameLoop& loop = MakeLoop();
  scenes.MatchScene = scenes.Playing = scenes.NetMatch = true;
  net.Active = true;
  glue.Waited = kWaitedMember;
  for (int i = 1; i <= kFramesToTheWaitText; ++i) {
    loop.FrameStep();
    // Keys are still taken, so the held frame sees the input when it comes.
    EXPECT_EQ(scenes.Count("CopyNetKeys"), i);
    EXPECT_EQ(scenes.Count("HeldPass"), i);
    EXPECT_EQ(glb->StatusFrames() > 0, i >= kFramesToTheWaitText) << "held frame " << i;
  }
  EXPECT_EQ(LoopC(), 0);
  for (const char* none :
       {"MakeSyncHash", "Step", "Step(catch-up)", "SendSceneSync", "SwitchScene"}) {
    EXPECT_EQ(scenes.Count(none), 0) << none;
  }
  EXPECT_EQ(glb->StatusMsg(), "- WAIT -");
  ASSERT_EQ(net.RoomLog.size(), 1u);
  EXPECT_EQ(net.RoomLog[0], kWaitLogText + std::to_string(kWaitedMember));
  // The input comes: the frame steps, and no catch-up makes up the frames held.
  glue.Waited = kNoMemberWaited;
  loop.FrameStep();
  EXPECT_EQ(LoopC(), 1);
  EXPECT_EQ(scenes.Count("Step(catch-up)"), 0);
  loop.FrameStep();
  EXPECT_EQ(LoopC(), 2);
  EXPECT_EQ(scenes.Count("Step(catch-up)"), 0);
}

struct MissingInputCase {
  const char* name;
  int steps_with_inputs;  // catch-up steps whose inputs are in
  int expected_catch_up;
  int expected_loop_c;  // a frame whose own input is missing holds after its catch-up
};

class MissingInputTest : public FrameLoopTest,
                         public ::testing::WithParamInterface<MissingInputCase> {};

TEST_P(MissingInputTest, ACatchUpStepWithoutItsInputsEndsOnlyTheCatchUp) {
  const MissingInputCase& c = GetParam();
  TFrameLoop& loop = MakeLoop();
  scenes.MatchScene = scenes.Playing = scenes.NetMatch = true;
  net.Active = true;
  glue.StepsBeforeWait = c.steps_with_inputs;
  glue.Waited = kWaitedMember;
  clock.Advance(1'000'000);  // a second behind: thirty catch-up steps are due
  loop.FrameStep();
  EXPECT_EQ(scenes.Count("Step(catch-up)"), c.expected_catch_up);
  EXPECT_EQ(LoopC(), c.expected_loop_c);
}

INSTANTIATE_TEST_SUITE_P(
    FrameStalls, MissingInputTest,
    ::testing::Values(MissingInputCase{"NoInputAtAll", 0, 0, 0},
                      MissingInputCase{"ThreeFramesOfInputs", 3, 3, 3},
                      // Every catch-up step and the frame's own have their inputs.
                      MissingInputCase{"AllInputs", 1000, 30, 31}),
    [](const ::testing::TestParamInfo<MissingInputCase>& info) { return info.param.name; });

TEST_F(FrameLoopTest, ResyncUnderWayTakesNoKeysAndCountsDown) {
  TFrameLoop& loop = MakeLoop();
  glb->Sync.ResyncMode.store(1);
  glb->Sync.ResyncCountdown.store(2);
  loop.FrameStep();
  EXPECT_EQ(scenes.Count("CopyNetKeys"), 0);
  EXPECT_EQ(glb->Sync.ResyncCountdown.load(), 1);
  // Mode 2 ends when its countdown runs out.
  glb->Sync.ResyncMode.store(2);
  loop.FrameStep();
  EXPECT_EQ(glb->Sync.ResyncCountdown.load(), 0);
  EXPECT_EQ(glb->Sync.ResyncMode.load(), 0);
  EXPECT_EQ(scenes.Count("CopyNetKeys"), 1);
}

TEST_F(FrameLoopTest, PacingWaitsForTheClockToPassThePeriod) {
  TFrameLoop& loop = MakeLoop();
  const double start = loop.LastFrameTime();
  loop.FrameStep();
  // One wait to an absolute deadline, no sleeping in slices.
  EXPECT_TRUE(clock.SleepTimes.empty());
  ASSERT_EQ(clock.WaitDeadlines.size(), 1u);
  EXPECT_NEAR(clock.WaitDeadlines[0] / 1e6 - start, kFramePeriod, 2e-6);
  const double waited = loop.LastFrameTime() - start;
  EXPECT_GT(waited, kFramePeriod);
  EXPECT_LT(waited, kFramePeriod + 10e-6);
}

TEST_F(FrameLoopTest, ManualClockMovesToTheEndOfTheWait) {
  // A clock that moves only when told: the wait moves it instead of polling
  // it for ever, wherever in the period the frame begins.
  for (const int64_t since_last_us : {0, 15'500, 16'600, 16'666}) {
    platform::ManualClock manual(1'000'000, 7'000'000);
    TFrameLoopLinks links{&manual, &scenes, glb.get(), &flags,     &net,
                          &glue,   &sound,  nullptr,   &dispatcher};
    TFrameLoop paced(links, TPacing::kPaced);
    manual.Advance(since_last_us);
    paced.FrameStep();
    const double waited = paced.LastFrameTime() - 7.0;
    EXPECT_GT(waited, kFramePeriod) << since_last_us;
    EXPECT_LT(waited, kFramePeriod + 2e-6) << since_last_us;
  }
}

TEST_F(FrameLoopTest, StartScheduleNowRunsTheFirstFrameAtOnce) {
  TFrameLoop& loop = MakeLoop();
  scenes.MatchScene = true;
  loop.StartScheduleNow();
  const double start = loop.LastFrameTime();
  clock.Advance(50'000);  // a slow end of start-up: still no catch-up
  loop.FrameStep();
  EXPECT_TRUE(clock.WaitDeadlines.empty());
  EXPECT_EQ(scenes.Count("Step(catch-up)"), 0);
  EXPECT_EQ(scenes.Count("Step"), 1);
  EXPECT_NEAR(loop.LastFrameTime() - start, 0.05, 1e-5);
  // The frame after it keeps the period again.
  loop.FrameStep();
  EXPECT_EQ(clock.WaitDeadlines.size(), 1u);
  EXPECT_GT(loop.LastFrameTime() - start, 0.05 + kFramePeriod);
}

TEST_F(FrameLoopTest, PacedFramesKeepThePeriodOverManyFrames) {
  TFrameLoop& loop = MakeLoop();
  const double start = loop.LastFrameTime();
  for (int i = 0; i < 600; ++i) {
    clock.Advance(3000);  // the frame's own work: 3 ms
    loop.FrameStep();
  }
  // Each frame starts at the first poll past the period: no drift beyond a poll.
  EXPECT_NEAR((loop.LastFrameTime() - start) / 600, kFramePeriod, 2e-6);
  EXPECT_EQ(scenes.Count("Step(catch-up)"), 0);
}

struct CatchUpCase {
  const char* name;
  int64_t stall_us;
  bool match;
  bool paused;
  int expected;
};

class CatchUpTest : public FrameLoopTest, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(CatchUpTest, RunsTheStepsTheStallAsksFor) {
  const CatchUpCase& c = GetParam();
  TFrameLoop& loop = MakeLoop();
  scenes.MatchScene = c.match;
  flags.Paused.store(c.paused ? 1 : 0);
  clock.Advance(c.stall_us);
  loop.FrameStep();
  EXPECT_EQ(scenes.Count("Step(catch-up)"), c.expected);
  EXPECT_EQ(glb->LDt.SkipCount.load(), c.expected);
  if (!c.paused) {
    EXPECT_EQ(LoopC(), c.expected + 1);
  }
  // Each catch-up step hashes first and leaves a line with its frame number.
  const auto log = glb->ConnectLog();
  ASSERT_EQ(static_cast<int>(log.size()), c.expected);
  if (c.expected > 0) {
    EXPECT_EQ(log[0], "\x92\xca\x8f\xed\x83\x58\x83\x4c\x83\x62\x83\x76:0");
    EXPECT_EQ(log.back(),
              "\x92\xca\x8f\xed\x83\x58\x83\x4c\x83\x62\x83\x76:" + std::to_string(c.expected - 1));
    // Catch-up comes before the frame's own work.
    EXPECT_EQ(scenes.Calls[0], "MakeSyncHash");
    EXPECT_EQ(scenes.Calls[1], "Step(catch-up)");
    EXPECT_EQ(scenes.Calls[2 * c.expected], "CopyNetKeys");
  }
}

INSTANTIATE_TEST_SUITE_P(FrameStalls, CatchUpTest,
                         ::testing::Values(CatchUpCase{"OnTime", 16'000, true, false, 0},
                                           CatchUpCase{"Ms95", 95'000, true, false, 5},
                                           // Six periods of 0.0166666 s fall just short of 0.1 s.
                                           CatchUpCase{"Ms100", 100'000, true, false, 6},
                                           CatchUpCase{"OneSecond", 1'000'000, true, false, 30},
                                           CatchUpCase{"MenuScene", 1'000'000, false, false, 0},
                                           CatchUpCase{"Paused", 1'000'000, true, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameLoopTest, AfterALongStallTheScheduleRestartsFromTheNewTime) {
  TFrameLoop& loop = MakeLoop();
  scenes.MatchScene = true;
  clock.Advance(1'000'000);
  loop.FrameStep();
  ASSERT_EQ(scenes.Count("Step(catch-up)"), 30);
  // The next frame waits one period from the new base: no further catch-up.
  scenes.Calls.clear();
  const double base = loop.LastFrameTime();
  loop.FrameStep();
  EXPECT_EQ(scenes.Count("Step(catch-up)"), 0);
  EXPECT_GT(loop.LastFrameTime() - base, kFramePeriod);
  EXPECT_LT(loop.LastFrameTime() - base, kFramePeriod + 1e-3);
}

TEST_F(FrameLoopTest, UnpacedHeadlessLoopRunsAsFastAsItCan) {
  TFrameLoop& loop = MakeLoop(TPacing::kUnpaced);
  scenes.MatchScene = true;
  const int64_t before = clock.Peek();
  loop.RunFramesInline(1000);
  EXPECT_TRUE(clock.SleepTimes.empty());
  EXPECT_LT(clock.Peek() - before, 10'000);  // only the clock readings passed
  EXPECT_EQ(LoopC(), 1000);
  EXPECT_EQ(scenes.Count("Step"), 1000);
  EXPECT_EQ(scenes.Count("Step(catch-up)"), 0);
  EXPECT_EQ(scenes.Count("Dispatch"), 1000);
  EXPECT_EQ(scenes.Count("Draw"), 0);  // no view: nothing is drawn
}

TEST_F(FrameLoopTest, AStallInTheUnpacedLoopRunsNoCatchUp) {
  TFrameLoop& loop = MakeLoop(TPacing::kUnpaced);
  scenes.MatchScene = true;
  clock.Advance(5'000'000);
  loop.FrameStep();
  EXPECT_EQ(scenes.Count("Step(catch-up)"), 0);
  EXPECT_EQ(LoopC(), 1);
}

TEST_F(FrameLoopTest, FailedStepSetsTheErrorFlagAndTheLoopGoesOn) {
  TFrameLoop& loop = MakeLoop();
  scenes.ThrowOnStep = true;
  loop.FrameStep();
  EXPECT_EQ(glb->ErrFlag.load(), 1);
  EXPECT_EQ(glb->ConnectLog(), std::vector<std::string>{"frame step failed: step failed"});
  EXPECT_EQ(scenes.Count("SwitchScene"), 0);  // the rest of the frame is dropped
  scenes.ThrowOnStep = false;
  loop.FrameStep();
  EXPECT_EQ(scenes.Count("SwitchScene"), 1);
}

TEST_F(FrameLoopTest, PauseHoldsTheSceneButKeepsReadingThePads) {
  TFrameLoop& loop = MakeLoop();
  scenes.MatchScene = scenes.Playing = true;
  scenes.PausePressed[0] = true;
  loop.FrameStep();
  EXPECT_EQ(flags.Paused.load(), 1);
  EXPECT_EQ(glb->StatusMsg(), "- PAUSE -");
  EXPECT_EQ(glb->StatusFrames(), 60);
  EXPECT_EQ(sound.Played, std::vector<int32_t>{1});
  EXPECT_EQ(sound.Halved, 1);
  EXPECT_EQ(scenes.Count("ReadPadsOnly"), 1);
  EXPECT_EQ(scenes.Count("Step"), 0);
  EXPECT_EQ(scenes.Count("SwitchScene"), 0);
  EXPECT_EQ(scenes.Count("SendSceneSync"), 0);

  // A long pause: no catch-up while paused, and none after it either.
  scenes.PausePressed[0] = false;
  clock.Advance(2'000'000);
  loop.FrameStep();
  EXPECT_EQ(scenes.Count("Step(catch-up)"), 0);
  clock.Advance(2'000'000);
  scenes.PausePressed[0] = true;
  loop.FrameStep();  // unpause
  EXPECT_EQ(flags.Paused.load(), 0);
  EXPECT_EQ(sound.Doubled, 1);
  EXPECT_EQ(glb->StatusFrames(), 0);
  EXPECT_EQ(scenes.Count("Step"), 1);
  scenes.PausePressed[0] = false;
  loop.FrameStep();
  EXPECT_EQ(scenes.Count("Step(catch-up)"), 0);
}

TEST_F(FrameLoopTest, PauseButtonOfPlayerTwoCountsOnlyWhenBothSidesAreHuman) {
  TFrameLoop& loop = MakeLoop();
  scenes.MatchScene = scenes.Playing = true;
  scenes.PausePressed[1] = true;
  loop.FrameStep();
  EXPECT_EQ(flags.Paused.load(), 0);
  scenes.BothHuman = true;
  loop.FrameStep();
  EXPECT_EQ(flags.Paused.load(), 1);
}

TEST_F(FrameLoopTest, PauseIsRefusedOnlineDuringTheDemoAndWhenTheRoomIsCut) {
  TFrameLoop& loop = MakeLoop();
  scenes.MatchScene = scenes.Playing = true;
  scenes.PausePressed[0] = true;
  glb->Net.NetEvents.DemoMode.store(1);
  loop.FrameStep();
  EXPECT_EQ(flags.Paused.load(), 0);
  glb->Net.NetEvents.DemoMode.store(0);
  net.Active = net.Host = true;
  loop.FrameStep();
  EXPECT_EQ(flags.Paused.load(), 0);
  // A room just taken down (the host gave it up this frame): the match must see the cut and
  // leave for the disconnect screen, not stop on a pause nobody can see the reason for.
  net.Active = net.Host = false;
  glb->Net.NetEvents.CutFlag.store(1);
  loop.FrameStep();
  EXPECT_EQ(flags.Paused.load(), 0);
}

TEST_F(FrameLoopTest, LeavingThePlayingMatchEndsThePause) {
  TFrameLoop& loop = MakeLoop();
  scenes.MatchScene = scenes.Playing = true;
  scenes.PausePressed[0] = true;
  loop.FrameStep();
  ASSERT_EQ(flags.Paused.load(), 1);
  scenes.Playing = false;
  loop.FrameStep();
  EXPECT_EQ(flags.Paused.load(), 0);
  EXPECT_EQ(sound.Doubled, 1);
}

TEST_F(FrameLoopTest, APauseThatDidNotHalveTheVolumesNeverDoublesThem) {
  TFrameLoop& loop = MakeLoop();
  // Paused from outside the pause button (the developer's pause key): no halving.
  flags.Paused.store(1);
  loop.FrameStep();  // not in a playing match: the pause ends
  EXPECT_EQ(flags.Paused.load(), 0);
  EXPECT_EQ(sound.Doubled, 0);
  scenes.MatchScene = scenes.Playing = true;
  flags.Paused.store(1);
  scenes.PausePressed[0] = true;
  loop.FrameStep();  // the pause button unpauses
  EXPECT_EQ(flags.Paused.load(), 0);
  EXPECT_EQ(sound.Doubled, 0);
  loop.FrameStep();  // paused by the button: halved once
  loop.FrameStep();  // and unpaused: doubled once
  EXPECT_EQ(sound.Halved, 1);
  EXPECT_EQ(sound.Doubled, 1);
}

struct GuestLagCase {
  int16_t host_lag;
  int32_t peer_lag;
  int32_t skip_rsv;
};

class GuestLagTest : public FrameLoopTest, public ::testing::WithParamInterface<GuestLagCase> {};

TEST_P(GuestLagTest, GuestCorrectsItsLagInTheSameFrameOrTheNext) {
  const GuestLagCase& c = GetParam();
  TFrameLoop& loop = MakeLoop();
  net.Active = true;
  net.Own = 2;
  scenes.MatchScene = scenes.Playing = scenes.NetMatch = true;
  std::array<int16_t, 4> lag{};
  lag[2] = c.host_lag;
  SetUseRecord(0, 100, lag);
  glb->LDt.PeerLag.store(c.peer_lag);
  loop.FrameStep();
  EXPECT_EQ(glb->LDt.SkipRsv.load(), c.skip_rsv);
  // Lag steps run in this frame, after the normal step and before the send.
  const int lag_steps = std::max(0, c.skip_rsv);
  EXPECT_EQ(scenes.Count("Step(catch-up)"), lag_steps);
  EXPECT_EQ(LoopC(), 1 + lag_steps);
  EXPECT_EQ(static_cast<int>(net.RoomLog.size()), lag_steps);
  if (lag_steps > 0) {
    EXPECT_EQ(net.RoomLog[0], "\x83\x89\x83\x4f\x83\x58\x83\x4c\x83\x62\x83\x76:1 SkipRsv:" +
                                  std::to_string(c.skip_rsv));
  }
  // A negative value waits |SkipRsv| extra periods in the next frame.
  const double base = loop.LastFrameTime();
  loop.FrameStep();
  const int periods = c.skip_rsv < 0 ? 1 - c.skip_rsv : 1;
  EXPECT_GT(loop.LastFrameTime() - base, periods * kFramePeriod);
  EXPECT_LT(loop.LastFrameTime() - base, periods * kFramePeriod + 1e-3);
}

INSTANTIATE_TEST_SUITE_P(GuestLags, GuestLagTest,
                         ::testing::Values(GuestLagCase{10, 2, 4},  // behind: 4 lag steps
                                           GuestLagCase{1, 2, -1},  // ahead: wait 2 periods
                                           GuestLagCase{4, 2, 0},   // within the dead band
                                           GuestLagCase{2, 2, 0},
                                           GuestLagCase{200, 0, 30},  // at most 30 steps
                                           GuestLagCase{-32768, 0x7fffffff, -1}));

TEST_F(FrameLoopTest, GuestOutsideANetMatchKeepsNoLagCorrection) {
  TFrameLoop& loop = MakeLoop();
  net.Active = true;
  net.Own = 1;
  glb->LDt.SkipRsv.store(5);
  std::array<int16_t, 4> lag{0, 50, 0, 0};
  SetUseRecord(0, 0, lag);
  loop.FrameStep();
  EXPECT_EQ(glb->LDt.SkipRsv.load(), 0);
  EXPECT_EQ(scenes.Count("Step(catch-up)"), 0);
}

TEST_F(FrameLoopTest, DroppedConnectionLeavesNoLagStepsBehind) {
  TFrameLoop& loop = MakeLoop();
  net.Active = true;
  net.Own = 1;
  scenes.MatchScene = scenes.Playing = scenes.NetMatch = true;
  std::array<int16_t, 4> lag{0, 20, 0, 0};
  SetUseRecord(0, 0, lag);
  loop.FrameStep();
  ASSERT_EQ(glb->LDt.SkipRsv.load(), 10);
  // The room is gone in the middle of the match: the game goes on offline.
  net.Active = false;
  scenes.NetMatch = false;
  const int before = scenes.Count("Step(catch-up)");
  loop.FrameStep();
  EXPECT_EQ(glb->LDt.SkipRsv.load(), 0);
  EXPECT_EQ(scenes.Count("Step(catch-up)"), before);
}

TEST_F(FrameLoopTest, HostFillsTheLagWordsOfItsOwnRecord) {
  TFrameLoop& loop = MakeLoop();
  net.Active = net.Host = true;
  net.Own = 0;
  // Member 2 came into the room while the match is played: no member of its exchange yet.
  net.Members = {true, true, true, true};
  glb->Keys.InExchange.Start([](int32_t m) { return m != 2; });
  scenes.MatchScene = scenes.Playing = scenes.NetMatch = true;
  glb->LDt.Loop_c.store(499);
  SetUseRecord(0, 499);
  SetUseRecord(1, 490);
  SetUseRecord(2, 12);  // not in the match: its stale record does not count
  SetUseRecord(3, 497);
  glb->LDt.SkipRsv.store(3);
  loop.FrameStep();
  // Loop_c is 500 when the words are taken.
  EXPECT_EQ(glue.LagWords, (std::array<int16_t, 4>{0, 10, 0, 3}));
  EXPECT_EQ(glb->LDt.SkipRsv.load(), 0);  // the host never corrects itself
  EXPECT_EQ(scenes.Count("Step(catch-up)"), 0);
  // Outside a networked match the words are cleared.
  scenes.NetMatch = false;
  loop.FrameStep();
  EXPECT_EQ(glue.LagWords, (std::array<int16_t, 4>{}));
}

TEST_F(FrameLoopTest, GuestPollsItsConnectionEveryTwentyFramesAndAgainWhileBytesFlow) {
  TFrameLoop& loop = MakeLoop();
  net.Active = true;
  net.Own = 1;
  for (int i = 0; i < 60; ++i) {
    loop.FrameStep();
  }
  EXPECT_EQ(net.Polls, 3);
  EXPECT_EQ(net.Processed, 0);
  // A poll that reads something is followed by another the next frame, until one reads nothing.
  net.PollReads = true;
  for (int i = 0; i < 20; ++i) {
    loop.FrameStep();
  }
  EXPECT_EQ(net.Polls, 4);
  for (int i = 0; i < 5; ++i) {
    loop.FrameStep();
  }
  EXPECT_EQ(net.Polls, 9);
  EXPECT_EQ(net.Processed, 6);
  net.Host = true;
  for (int i = 0; i < 60; ++i) {
    loop.FrameStep();
  }
  EXPECT_EQ(net.Polls, 9);  // the host is never polled
}

TEST(FramePacingRules, SkipRsvTable) {
  // (host lag, own lead) -> correction
  EXPECT_EQ(ComputeSkipRsv(10, 2), 4);
  EXPECT_EQ(ComputeSkipRsv(5, 2), 1);
  EXPECT_EQ(ComputeSkipRsv(4, 2), 0);
  EXPECT_EQ(ComputeSkipRsv(1, 2), -1);
  EXPECT_EQ(ComputeSkipRsv(32767, -32768), 30);
  EXPECT_EQ(ComputeSkipRsv(INT32_MAX, INT32_MIN), 30);
  EXPECT_EQ(ComputeSkipRsv(INT32_MIN, INT32_MAX), -1);
}

TEST(FramePacingRules, HostLagWordsWrapToSixteenBits) {
  const std::array<bool, 4> all{true, true, true, true};
  EXPECT_EQ(HostLagWords(70000, {0, 0, 69990, 70005}, all, 0),
            (std::array<int16_t, 4>{0, 4464, 10, -5}));
  EXPECT_EQ(HostLagWords(5, {5, 1, 2, 3}, all, 1), (std::array<int16_t, 4>{0, 0, 3, 2}));
}

TEST_F(FrameLoopTest, DrawFrameDrawsOnlyWhenTheWindowCanShowIt) {
  TFrameLoop& loop = MakeLoop(TPacing::kPaced, true);
  struct Case {
    uint8_t ready, no_draw;
    bool minimised;
    bool drawn;
  };
  for (const Case c : {Case{1, 0, false, true}, Case{0, 0, false, false}, Case{1, 1, false, false},
                       Case{1, 0, true, false}}) {
    scenes.Calls.clear();
    flags.DisplayReady.store(c.ready);
    flags.NoDraw.store(c.no_draw);
    view.Minimised = c.minimised;
    loop.SyncDraw();
    EXPECT_EQ(scenes.Count("Present"), c.drawn ? 1 : 0);
  }
}

TEST_F(FrameLoopTest, CaptionShowsTheStatusMessageThenTheTitleEverySecond) {
  TFrameLoop& loop = MakeLoop(TPacing::kPaced, true);
  glb->SetStatusMsg("hello", 2);
  glb->LDt.SkipCount.store(7);
  loop.DrawFrame();
  loop.DrawFrame();
  loop.DrawFrame();  // the message has run out
  EXPECT_EQ(view.Captions, (std::vector<std::string>{"hello", "hello"}));
  clock.Advance(1'001'000);
  loop.DrawFrame();
  if constexpr (DevDataMode == 1) {
    // The developer line: the frames drawn in that second and the skips; the times vary.
    EXPECT_EQ(view.Captions.back().rfind("qxzdbg (Ver.2.5)  - FPS 4 - Skip 7 - Draw", 0), 0u)
        << view.Captions.back();
  } else {
    EXPECT_EQ(view.Captions.back(), "qxz2.5t");
  }
  EXPECT_EQ(glb->LDt.SkipCount.load(), 0);
  EXPECT_EQ(loop.FramesDrawn(), 0);
  // The texture manager's message comes first.
  view.RendererText = "texture";
  glb->SetStatusMsg("hello", 5);
  loop.DrawFrame();
  EXPECT_EQ(view.Captions.back(), "texture");
  EXPECT_EQ(glb->StatusFrames(), 4);  // counted down even when not shown
}

}  // namespace
// The developer caption's processing time is the frame's work: the wait for the frame's
// period (most of a paced frame that does little) is left out. On the step clock the work is a
// few readings and each wait a whole period.
TEST_F(FrameLoopTest, ProcessingTimeLeavesOutTheWaitForThePeriod) {
  constexpr int kFrames = 5;
  constexpr int64_t kWellUnderAPeriodUs = kPeriodUs / 2;
  TFrameLoop& loop = MakeLoop(TPacing::kPaced);
  loop.RestartSchedule();
  for (int i = 0; i < kFrames; ++i) {
    loop.FrameStep();
  }
  EXPECT_LT(loop.ProcMaxUs(), kWellUnderAPeriodUs);
}

}  // namespace qx
