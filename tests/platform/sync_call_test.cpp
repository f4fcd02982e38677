// The synchronised call with a running Qt application (offscreen platform).
#include "platform/sync_call.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/auto_reset_event.h"

namespace {

class SyncCallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "sync_call_test";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  void SetUp() override { platform::ResumeSyncCalls(); }

  // Runs the GUI event loop until `work` (on a loop-like thread) has returned.
  static void RunOnLoopThread(const std::function<void()>& work) {
    QEventLoop loop;
    std::thread loop_thread([&] {
      work();
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    loop_thread.join();
  }

  static QApplication* app_;
};

QApplication* SyncCallTest::app_ = nullptr;

TEST_F(SyncCallTest, RunsTheRoutineOnTheGuiThreadAndWaitsForIt) {
  std::thread::id ran_on;
  platform::SyncResult result = platform::SyncResult::kStopping;
  RunOnLoopThread(
      [&] { result = platform::SyncCall([&] { ran_on = std::this_thread::get_id(); }); });
  EXPECT_EQ(result, platform::SyncResult::kDone);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(SyncCallTest, CarriesAnExceptionBackToTheCaller) {
  std::string caught;
  RunOnLoopThread([&] {
    try {
      platform::SyncCall([] { throw std::runtime_error("draw failed"); });
    } catch (const std::runtime_error& error) {
      caught = error.what();
    }
  });
  EXPECT_EQ(caught, "draw failed");
}

TEST_F(SyncCallTest, RunsWhileAModalDialogSpinsItsOwnLoop) {
  QDialog dialog;
  std::atomic<bool> ran_inside_modal{false};
  std::thread loop_thread;
  // Once the dialog's own loop runs, the loop thread asks for a call that
  // closes it: the call must be served by the dialog's loop.
  QTimer::singleShot(0, &dialog, [&] {
    loop_thread = std::thread([&] {
      platform::SyncCall([&] {
        ran_inside_modal.store(QApplication::activeModalWidget() == &dialog);
        dialog.accept();
      });
    });
  });
  const int outcome = dialog.exec();
  loop_thread.join();
  EXPECT_EQ(outcome, QDialog::Accepted);
  EXPECT_TRUE(ran_inside_modal.load());
}

TEST_F(SyncCallTest, ShutdownReleasesAWaiterWhoseRoutineNeverRan) {
  platform::AutoResetEvent about_to_call;
  std::atomic<bool> ran{false};
  platform::SyncResult result = platform::SyncResult::kDone;
  // The GUI thread is busy (not serving events) while the loop thread waits.
  std::thread loop_thread([&] {
    about_to_call.Set();
    result = platform::SyncCall([&] { ran.store(true); });
  });
  about_to_call.Wait();
  platform::StopSyncCalls();
  loop_thread.join();
  EXPECT_EQ(result, platform::SyncResult::kStopping);

  // The queued routine is dropped when the GUI thread gets to it.
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran.load());
  EXPECT_TRUE(platform::SyncCallsStopped());
  EXPECT_EQ(platform::SyncCall([&] { ran.store(true); }), platform::SyncResult::kStopping);
  EXPECT_FALSE(ran.load());
}

TEST_F(SyncCallTest, OnTheGuiThreadItselfTheRoutineRunsInline) {
  int calls = 0;
  EXPECT_EQ(platform::SyncCall([&] { ++calls; }), platform::SyncResult::kDone);
  EXPECT_EQ(calls, 1);
}

}  // namespace
