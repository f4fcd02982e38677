// One game per user: a later start reaches the running one through its socket and
// gets its window raised; with nobody listening, or after the first ended, it runs.
#include "platform/single_instance.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>

namespace platform {
namespace {

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "single_instance_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// A runtime folder of the test's own.
std::string FreshRuntime() {
  std::random_device rd;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qx_rt_" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  return dir.string();
}

// Asks from another thread while this one serves the first instance's events.
SingleInstance::Claim ClaimWhileServing(const std::string& name) {
  auto asked = std::async(std::launch::async, [name] {
    SingleInstance second(name);
    return second.ClaimOrRaise();
  });
  while (asked.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    QCoreApplication::processEvents();
  }
  return asked.get();
}

using Claim = SingleInstance::Claim;

TEST(SingleInstance, ALaterStartRaisesTheRunningOneUntilItEnds) {
  App();
  const std::string runtime = FreshRuntime();
  std::atomic<int> raised{0};
  {
    SingleInstance first("qxz-test");
    ASSERT_EQ(first.ClaimOrRaise(), Claim::kFirst);
    first.OnRaise([&raised] { ++raised; });
    EXPECT_EQ(ClaimWhileServing("qxz-test"), Claim::kRaised);
    EXPECT_EQ(ClaimWhileServing("qxz-test"), Claim::kRaised);
    EXPECT_EQ(raised.load(), 2);
  }
  {
    SingleInstance next("qxz-test");
    EXPECT_EQ(next.ClaimOrRaise(), Claim::kFirst) << "the first one has ended";
  }
  std::filesystem::remove_all(runtime);
}

TEST(SingleInstance, ASocketLeftByACrashedRunIsTakenOver) {
  App();
  const std::string runtime = FreshRuntime();
  // A plain file where the socket would be: no one answers on it.
  std::ofstream(std::filesystem::path(runtime) / "qxz-test") << "left over";
  SingleInstance first("qxz-test");
  EXPECT_EQ(first.ClaimOrRaise(), Claim::kFirst);
  EXPECT_EQ(ClaimWhileServing("qxz-test"), Claim::kRaised);
  std::filesystem::remove_all(runtime);
}

// A running game that cannot answer (busy loading, or stopped) keeps its claim and its
// socket: the later start ends without taking either, and the next one reaches the first.
TEST(SingleInstance, ARunningGameThatDoesNotAnswerKeepsItsSocket) {
  App();
  const std::string runtime = FreshRuntime();
  SingleInstance first("qxz-test");
  ASSERT_EQ(first.ClaimOrRaise(), Claim::kFirst);
  auto busy = std::async(std::launch::async, [] {
    SingleInstance second("qxz-test");
    return second.ClaimOrRaise();
  });
  EXPECT_EQ(busy.get(), Claim::kNoAnswer);  // this thread served nothing meanwhile
  EXPECT_EQ(ClaimWhileServing("qxz-test"), Claim::kRaised);
  std::filesystem::remove_all(runtime);
}

}  // namespace
}  // namespace platform
