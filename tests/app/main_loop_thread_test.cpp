/*
 * Drives TMainLoopThread over a real TFrameLoop built from fakes and checks the three ways its
 * thread ends: Terminate after frames have run, a throwing window-job dispatcher that goes through
 * the fatal handler once, and a sync caller that refuses to run routines. The fixture wires the
 * clock, scenes, glue, sound, net and dispatcher into one TFrameLoopLinks, and the counters are
 * atomics because the loop thread writes them while the test thread reads them.
 */
#include "app/loop/main_loop_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include "app/shell/shell_flags.h"
#include "data/glb_record.h"
#include "support/frame_fakes.h"
#include "support/temp_program_folder.h"

namespace qx {
namespace {

// Counts frames from the loop thread; the test thread only reads the counters.
class TCountingScenes final : public TIdleFrameScenes {
 public:
  void Step(bool) override { Steps.fetch_add(1); }
  std::atomic<int> Steps{0};
};

class TThrowingDispatcher final : public TSessionDispatcher {
 public:
  void Dispatch() override {
    // The value before the increment plus one is this call's 1-based number, so ThrowAt = 5 throws
    // on the fifth dispatch; the default -1 is never reached.
    if (Calls.fetch_add(1) + 1 == ThrowAt) {
      throw std::runtime_error("dispatcher failed");
    }
  }
  std::atomic<int> Calls{0};
  int ThrowAt = -1;
};

class MainLoopThreadTest : public ::testing::Test {
 protected:
  // glue is built over unused, which is declared before it and so already exists; glb must be made
  // before the links take its pointer.
  MainLoopThreadTest() : glue(unused) {
    glb = std::make_unique<TGlobalVEK>();
    TFrameLoopLinks links{&clock, &scenes, glb.get(), &flags,     &net,
                          &glue,  &sound,  nullptr,   &dispatcher};
    loop = std::make_unique<TFrameLoop>(links, TPacing::kUnpaced);
  }

  // Spins (yielding) until the condition holds or the thread has finished.
  template <typename Cond>
  void WaitUntil(const TMainLoopThread& thread, Cond cond) {
    // Checking Finished as well keeps the wait from spinning forever when the loop ends before the
    // condition holds.
    while (!cond() && !thread.Finished()) {
      std::this_thread::yield();
    }
  }

  test::TTempProgramFolder folder;
  platform::ManualClock clock;
  TCountingScenes scenes;
  std::vector<std::string> unused;
  test::TRecordingGlue glue;
  TThrowingDispatcher dispatcher;
  test::TFakeNet net;
  test::TRecordingSound sound;
  TShellFlags flags;
  std::unique_ptr<TGlobalVEK> glb;
  std::unique_ptr<TFrameLoop> loop;
};

TEST_F(MainLoopThreadTest, RunsFramesUntilTerminated) {
  TMainLoopThread thread(*loop, InlineSyncCall, [] {});
  WaitUntil(thread, [&] { return scenes.Steps.load() >= 200; });
  thread.Terminate();
  thread.Join();
  EXPECT_TRUE(thread.Finished());
  EXPECT_GE(scenes.Steps.load(), 200);
  // Every frame's logic was followed by its window jobs.
  EXPECT_EQ(dispatcher.Calls.load(), scenes.Steps.load());
}

TEST_F(MainLoopThreadTest, FailedWindowJobEndsTheLoopThroughTheFatalHandler) {
  dispatcher.ThrowAt = 5;
  std::atomic<int> fatal{0};
  TMainLoopThread thread(*loop, InlineSyncCall, [&] { fatal.fetch_add(1); });
  thread.Join();  // ends by itself
  EXPECT_TRUE(thread.Finished());
  EXPECT_EQ(fatal.load(), 1);
  // The fifth frame's step ran and then its dispatch threw, so no sixth frame started.
  EXPECT_EQ(scenes.Steps.load(), 5);
}

TEST_F(MainLoopThreadTest, StoppingWindowThreadEndsTheLoop) {
  std::atomic<int> calls{0};
  const TSyncCaller stopping_after_three = [&](const std::function<void()>& fn) {
    // The first six calls run their routine and every later one refuses; with that the test
    // expects four scene steps but three dispatches, so the last frame's logic ran without its
    // window jobs.
    if (calls.fetch_add(1) >= 6) {
      return false;  // the window thread no longer runs routines
    }
    fn();
    return true;
  };
  TMainLoopThread thread(*loop, stopping_after_three, [] {});
  thread.Join();
  EXPECT_EQ(scenes.Steps.load(), 4);
  EXPECT_EQ(dispatcher.Calls.load(), 3);
}

}  // namespace
}  // namespace qx
