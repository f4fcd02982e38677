/*
 * Checks that an AutoResetEvent lets one wait through for each time it becomes set, however many
 * Set calls came before. A successful wait clears it, and so does Reset. A pair of events then
 * hands work back and forth with a WorkerThread. WorkerThread itself must refuse a second Start
 * and must stop and finish its body when destroyed.
 */
#include "platform/auto_reset_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/worker_thread.h"

namespace {

using namespace std::chrono_literals;

TEST(AutoResetEventTest, OneSetReleasesOneWaitAndIsRemembered) {
  platform::AutoResetEvent event;
  // A zero timeout only polls, so the wait fails at once on a fresh event, which starts unset.
  EXPECT_FALSE(event.WaitFor(0ms));
  event.Set();
  event.Set();  // setting twice still lets only one waiter through
  EXPECT_TRUE(event.WaitFor(0ms));
  EXPECT_FALSE(event.WaitFor(0ms));

  // Constructed with true, the event starts set; Reset clears it before any wait can consume it.
  platform::AutoResetEvent preset(true);
  preset.Reset();
  EXPECT_FALSE(preset.WaitFor(0ms));
}

TEST(AutoResetEventTest, HandsWorkBetweenThreads) {
  platform::AutoResetEvent request;
  platform::AutoResetEvent reply;
  std::atomic<int> served{0};
  platform::WorkerThread worker;
  ASSERT_TRUE(worker.Start("event-test", [&](const std::atomic<bool>& stop) {
    while (true) {
      // The worker blocks only here, so it reads the stop flag after each wake; a stop request
      // alone would leave it waiting.
      request.Wait();
      if (stop.load()) {
        return;
      }
      served.fetch_add(1);
      reply.Set();
    }
  }));
  // Each round waits for the reply before setting request again, so sets never pile up; two sets
  // before one wait would collapse into one and served would fall short of 100.
  for (int i = 0; i < 100; ++i) {
    request.Set();
    reply.Wait();
  }
  EXPECT_EQ(served.load(), 100);
  worker.RequestStop();
  // This extra Set wakes the worker from Wait so it can see the stop flag; without it Join would
  // block forever.
  request.Set();
  worker.Join();
  EXPECT_FALSE(worker.Running());
}

TEST(WorkerThreadTest, StartsOnceAndStopsOnDestruction) {
  std::atomic<bool> finished{false};
  {
    platform::WorkerThread worker;
    ASSERT_TRUE(worker.Start("loop", [&](const std::atomic<bool>& stop) {
      while (!stop.load()) {
        std::this_thread::yield();
      }
      finished.store(true);
    }));
    // A second Start on a running worker returns false, and the first body keeps running.
    EXPECT_FALSE(worker.Start("again", [](const std::atomic<bool>&) {}));
  }
  // finished is stored only after the loop sees stop, so leaving the scope must have requested
  // stop and waited for the body.
  EXPECT_TRUE(finished.load());
}

}  // namespace
