#include "app/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "match/support/hand_data_pack.h"  // the game data the start-up loads
#include "match/support/match_fixture.h"
#include "support/start_data.h"
#include "support/temp_program_folder.h"

namespace qx {
namespace {

// The windowed game on the offscreen platform, closing itself after a few
// frames: the loop thread, the window jobs and the close all run for real.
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

TEST(GameRun, RunsFramesInItsWindowAndClosesCleanly) {
  test::TTempProgramFolder folder;
  test::WriteStartData(folder.Path);
  EXPECT_EQ(RunQxz({"--frames=30", "--unpaced"}), 0);
  // The close saved the options and the player record.
  EXPECT_EQ(std::filesystem::file_size(folder.Path / "data" / "qxoption.vek"), 136u);
  EXPECT_TRUE(std::filesystem::exists(folder.Path / "data" / "qxrecord.nk2"));
  // A second run in the same process starts afresh.
  EXPECT_EQ(RunQxz({"--frames=5", "--unpaced"}), 0);
}

TEST(GameRun, MissingDataFolderOrBadOptionEndsWithAnErrorCode) {
  test::TTempProgramFolder folder;
  test::WriteStartData(folder.Path);
  EXPECT_EQ(RunQxz({"--frames=x"}), 2);
  std::filesystem::remove_all(folder.Path / "data");
  EXPECT_EQ(RunQxz({"--frames=5"}), 1);
}

}  // namespace
}  // namespace qx
