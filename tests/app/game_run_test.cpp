#include "app/shell/game_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/game_config.h"
#include "match/support/hand_data_pack.h"  // the game data the start-up loads
#include "match/support/match_fixture.h"
#include "support/start_data.h"
#include "support/temp_program_folder.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

// A program folder with its own runtime folder, so the single-instance socket of one test
// never meets another's.
struct TRunFolder {
  TRunFolder() {
    fs::create_directories(Runtime);
    fs::permissions(Runtime, fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);
  }
  test::TTempProgramFolder Folder;
  fs::path Runtime = Folder.Path / "runtime";
};

// The windowed game on the offscreen platform: the loop thread, the window jobs and the
// close all run for real.
int RunQxz(std::vector<std::string> args) {
  args.insert(args.begin(), "qxz");
  args.push_back("-platform");
  args.push_back("offscreen");
  std::vector<char*> argv;
  for (auto& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  return RunGame(static_cast<int>(args.size()), argv.data());
}

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GameRun, RunsFramesInItsWindowAndClosesCleanly) {
  TRunFolder run;
  const fs::path& folder = run.Folder.Path;
  test::WriteStartData(folder);
  test::WriteStartConfig(folder);
  EXPECT_EQ(RunQxz({"--frames=30", "--unpaced"}), 0);
  // The close saved the options, the player record and the configuration.
  EXPECT_EQ(fs::file_size(folder / "data" / "qxoption.vek"), 136u);
  EXPECT_TRUE(fs::exists(folder / "data" / "qxrecord.nk2"));
  EXPECT_EQ(fs::file_size(folder / "data" / "qxcfg.vek"), 120u);
  // A second run in the same process starts afresh.
  EXPECT_EQ(RunQxz({"--frames=5", "--unpaced"}), 0);
}

TEST(GameRun, ATerminationSignalClosesThroughTheStagedExitAndSavesEverything) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    TRunFolder run;
    const fs::path& folder = run.Folder.Path;
    test::WriteStartData(folder);
    test::WriteStartConfig(folder);
    std::thread killer([signal] {
      // Only once the game has taken the signal over (a slow start must not end the test
      // program instead), and a moment later, while it runs its frames.
      struct sigaction now {};
      for (int i = 0; i < 3000; ++i) {
        sigaction(signal, nullptr, &now);
        if (now.sa_handler != SIG_DFL) {
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      kill(getpid(), signal);
    });
    EXPECT_EQ(RunQxz({}), 0) << "signal " << signal;
    killer.join();
    EXPECT_EQ(fs::file_size(folder / "data" / "qxoption.vek"), 136u);
    EXPECT_TRUE(fs::exists(folder / "data" / "qxrecord.nk2"));
  }
}

TEST(GameRun, ANewConfigurationWithoutALanguageIsGivenOneAndSavedAtOnce) {
  TRunFolder run;
  const fs::path& folder = run.Folder.Path;
  test::WriteStartData(folder);
  test::WriteStartConfig(folder, kLanguageNotChosen);
  EXPECT_EQ(RunQxz({"--frames=3", "--unpaced"}), 0);
  TQXCfgRec saved{};
  ASSERT_EQ(LoadConfigFile(&saved), TCfgLoad::Loaded);
  EXPECT_EQ(saved.Language,
            kLanguageJapanese);  // nobody could answer: Japanese, as the game first sets it
}

// Start-up failures: each shows its text in the player's language (both when the
// language is not known yet), ends with code 1 and leaves every file as it was.
TEST(GameRun, StartUpFailuresSayWhyAndLoseNoFile) {
  struct TCase {
    const char* Name;
    void (*Break)(const fs::path& folder);
    const char* Expected;
  };
  const TCase cases[] = {
      {"missing configuration", [](const fs::path& f) { fs::remove(f / "data" / "qxcfg.vek"); },
       "At first start \"qxztcfg.exe\", and set it."},
      {"damaged configuration",
       [](const fs::path& f) { std::ofstream(f / "data" / "qxcfg.vek") << "short"; },
       "「qxztcfg.exe」を起動して、設定をおこなってください"},
      {"missing archive", [](const fs::path& f) { fs::remove(f / "data" / "QXData.nk2"); },
       "Error DDDD1Init:"},
      {"damaged archive",
       [](const fs::path& f) { std::ofstream(f / "data" / "QXData.nk2") << "not an archive"; },
       "Error DDDD1Init:"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRunFolder run;
    const fs::path& folder = run.Folder.Path;
    test::WriteStartData(folder);
    test::WriteStartConfig(folder);
    std::ofstream(folder / "data" / "qxoption.vek", std::ios::binary) << std::string(136, '\x01');
    c.Break(folder);
    const std::string config_before = FileBytes(folder / "data" / "qxcfg.vek");
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunQxz({"--frames=5", "--unpaced"}), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.Expected), std::string::npos) << said;
    EXPECT_EQ(FileBytes(folder / "data" / "qxcfg.vek"), config_before);
    EXPECT_EQ(FileBytes(folder / "data" / "qxoption.vek"), std::string(136, '\x01'));
  }
}

TEST(GameRun, JapaneseStartUpErrorsAreInJapanese) {
  TRunFolder run;
  const fs::path& folder = run.Folder.Path;
  test::WriteStartData(folder);
  test::WriteStartConfig(folder, kLanguageJapanese);
  fs::remove(folder / "data" / "QXData.nk2");
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunQxz({"--frames=5", "--unpaced"}), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("エラーですな DDDD1Init:"), std::string::npos) << said;
  EXPECT_NE(said.find("qxz2.5:"), std::string::npos) << said;  // the box title
}

TEST(GameRun, ABadOptionEndsWithAnErrorCode) {
  TRunFolder run;
  test::WriteStartData(run.Folder.Path);
  test::WriteStartConfig(run.Folder.Path);
  EXPECT_EQ(RunQxz({"--frames=x"}), 2);
}

}  // namespace
}  // namespace qx
