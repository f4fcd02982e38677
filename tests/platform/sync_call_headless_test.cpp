// The synchronised call without a Qt application (tests, the match runner).
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/sync_call.h"

namespace {

TEST(SyncCallHeadlessTest, RunsInlineOnTheCallingThread) {
  // Calls are resumed first, since AfterShutdownNothingRuns stops them and a test run may order or
  // filter the tests either way.
  platform::ResumeSyncCalls();
  std::thread::id ran_on;
  std::thread loop_thread([&] {
    EXPECT_EQ(platform::SyncCall([&] { ran_on = std::this_thread::get_id(); }),
              platform::SyncResult::kDone);
    // With no application the routine runs on the thread that called, not on some other thread.
    EXPECT_EQ(ran_on, std::this_thread::get_id());
  });
  loop_thread.join();
  // An exception thrown by the routine reaches the caller unchanged.
  EXPECT_THROW(platform::SyncCall([] { throw std::logic_error("x"); }), std::logic_error);
}

TEST(SyncCallHeadlessTest, AfterShutdownNothingRuns) {
  platform::StopSyncCalls();
  bool ran = false;
  EXPECT_EQ(platform::SyncCall([&] { ran = true; }), platform::SyncResult::kStopping);
  EXPECT_FALSE(ran);
  // Resuming undoes the stop, so the next call runs again.
  platform::ResumeSyncCalls();
  EXPECT_EQ(platform::SyncCall([&] { ran = true; }), platform::SyncResult::kDone);
  EXPECT_TRUE(ran);
}

}  // namespace
