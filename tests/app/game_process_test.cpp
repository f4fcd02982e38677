// The real game program started as a player starts it, in processes of its own: one
// running copy however many starts come and whenever they come, quit signals from the
// first moment, signals inherited as ignored left ignored, and a file-size limit that makes
// writes fail instead of ending the game.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/edition.h"
#include "support/game_process.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::TGameFolder;
using test::TGameProcess;

constexpr auto kStartLimit = 120s;  // a sanitizer build under load starts slowly
constexpr auto kEndLimit = 60s;
constexpr int kTogetherStarts = 10;
constexpr char kAlreadyRunning[] = "the game is already running";

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Our temporary files ("." + name + "." + six characters) and the write probe left in data.
std::vector<std::string> Leftovers(const fs::path& data) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(data)) {
    const std::string name = entry.path().filename().string();
    if (name.front() == '.') {
      found.push_back(name);
    }
  }
  return found;
}

// A later start that found the game running ended by itself, said so, and is gone.
void ExpectEndedBesideTheRunningOne(TGameProcess& later) {
  EXPECT_TRUE(later.ExitsWith(0, kEndLimit)) << later.Said();
  EXPECT_NE(later.Said().find(kAlreadyRunning), std::string::npos) << later.Said();
}

TEST(GameProcess, TenStartsAtOnceLeaveOneRunning) {
  if constexpr (AllowMultiInstance == 1) {
    GTEST_SKIP() << "this edition lets every start run";
  }
  TGameFolder folder;
  std::vector<std::unique_ptr<TGameProcess>> starts;
  for (int i = 0; i < kTogetherStarts; ++i) {
    starts.push_back(std::make_unique<TGameProcess>(folder));
  }
  ASSERT_TRUE(test::WaitUntilRunning(folder.Runtime, kStartLimit));
  const auto still_running = [&starts] {
    int n = 0;
    for (auto& start : starts) {
      n += start->Running() ? 1 : 0;
    }
    return n;
  };
  const auto until = std::chrono::steady_clock::now() + kEndLimit;
  while (still_running() > 1 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(20ms);
  }
  TGameProcess* running = nullptr;
  for (auto& start : starts) {
    if (start->Running()) {
      EXPECT_EQ(running, nullptr) << "two copies run";
      running = start.get();
    } else {
      ExpectEndedBesideTheRunningOne(*start);
    }
  }
  ASSERT_NE(running, nullptr);
  kill(running->Pid(), SIGTERM);
  EXPECT_TRUE(running->ExitsWith(0, kEndLimit)) << running->Said();
}

TEST(GameProcess, AStartWhileTheFirstIsLoadingEndsAndTheFirstRunsOn) {
  if constexpr (AllowMultiInstance == 1) {
    GTEST_SKIP() << "this edition lets every start run";
  }
  TGameFolder folder;
  TGameProcess first(folder);
  // The moment the first has claimed the game (its socket appears), long before it has
  // loaded its data and shown its window.
  while (!fs::exists(folder.Runtime / "qxz2.5") && first.Running()) {
    std::this_thread::sleep_for(1ms);
  }
  TGameProcess second(folder);
  ExpectEndedBesideTheRunningOne(second);
  ASSERT_TRUE(test::WaitUntilRunning(folder.Runtime, kStartLimit));
  EXPECT_TRUE(first.Running());
  kill(first.Pid(), SIGTERM);
  EXPECT_TRUE(first.ExitsWith(0, kEndLimit)) << first.Said();
}

TEST(GameProcess, AStartWhileTheFirstIsStoppedNeitherRunsNorTakesItsPlace) {
  if constexpr (AllowMultiInstance == 1) {
    GTEST_SKIP() << "this edition lets every start run";
  }
  TGameFolder folder;
  TGameProcess first(folder);
  ASSERT_TRUE(test::WaitUntilRunning(folder.Runtime, kStartLimit)) << first.Said();
  kill(first.Pid(), SIGSTOP);
  // The second ends while the first is still stopped: its wait for an answer runs out.
  TGameProcess second(folder);
  ExpectEndedBesideTheRunningOne(second);
  EXPECT_NE(second.Said().find("did not answer"), std::string::npos) << second.Said();
  kill(first.Pid(), SIGCONT);
  // The first still holds its socket: a third start finds it running, and it answers there
  // (asked with a wait no load comes near; the third's own wait is the game's short one).
  TGameProcess third(folder);
  ExpectEndedBesideTheRunningOne(third);
  EXPECT_TRUE(test::RunningGameAnswers(folder.Runtime, kEndLimit));
  kill(first.Pid(), SIGTERM);
  EXPECT_TRUE(first.ExitsWith(0, kEndLimit)) << first.Said();
}

// A quit signal at any moment of the start ends it with code 0, never by the signal, and
// leaves the configuration as it was and no temporary file behind.
TEST(GameProcess, AQuitSignalDuringTheStartEndsItCleanly) {
  struct TCase {
    int Signal;
    std::chrono::milliseconds After;  // after the game has taken the signals over
  };
  const TCase cases[] = {{SIGTERM, 0ms},   {SIGHUP, 0ms},    {SIGINT, 20ms},
                         {SIGTERM, 100ms}, {SIGTERM, 300ms}, {SIGHUP, 600ms}};
  for (const TCase& c : cases) {
    SCOPED_TRACE("signal " + std::to_string(c.Signal) + " after " +
                 std::to_string(c.After.count()) + " ms");
    TGameFolder folder;
    const std::string config = Bytes(folder.Data / "qxcfg.vek");
    TGameProcess game(folder);
    ASSERT_TRUE(game.WaitCatchesQuitSignals(kStartLimit));
    std::this_thread::sleep_for(c.After);
    kill(game.Pid(), c.Signal);
    EXPECT_TRUE(game.ExitsWith(0, kStartLimit)) << game.Said();
    EXPECT_EQ(Bytes(folder.Data / "qxcfg.vek"), config);
    EXPECT_EQ(Leftovers(folder.Data), std::vector<std::string>{});
  }
}

TEST(GameProcess, ASignalInheritedAsIgnoredStaysIgnored) {
  TGameFolder folder;
  test::TSpawnOptions nohup;
  nohup.IgnoreHangUp = true;
  TGameProcess game(folder, nohup);
  ASSERT_TRUE(test::WaitUntilRunning(folder.Runtime, kStartLimit)) << game.Said();
  kill(game.Pid(), SIGHUP);
  EXPECT_TRUE(test::WaitUntilRunning(folder.Runtime, kEndLimit));
  EXPECT_TRUE(game.Running());
  kill(game.Pid(), SIGTERM);
  EXPECT_TRUE(game.ExitsWith(0, kEndLimit)) << game.Said();
}

// Under a file-size limit nothing can be written: the game says so once, runs, closes with
// code 0 (not ended by SIGXFSZ) and leaves no probe behind.
TEST(GameProcess, UnderAFileSizeLimitWritesFailAndAreSaidOnce) {
  TGameFolder folder;
  const std::string config = Bytes(folder.Data / "qxcfg.vek");
  test::TSpawnOptions limited;
  limited.NoFileGrowth = true;
  limited.Args = {"--frames=10", "--unpaced"};
  TGameProcess game(folder, limited);
  EXPECT_TRUE(game.ExitsWith(0, kStartLimit)) << game.Said();
  const std::string said = game.Said();
  const size_t first = said.find("is not writable");
  EXPECT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find("is not writable", first + 1), std::string::npos) << said;
  EXPECT_EQ(Leftovers(folder.Data), std::vector<std::string>{});
  EXPECT_EQ(Bytes(folder.Data / "qxcfg.vek"), config);
}

}  // namespace
}  // namespace qx
