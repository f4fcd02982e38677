#include "app/shell/game_app.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/scene/scene_ctrl.h"
#include "data/glb_record.h"
#include "match/support/hand_data_pack.h"  // the game data the start-up loads
#include "match/support/match_fixture.h"
#include "platform/presenter.h"
#include "support/start_data.h"
#include "support/temp_program_folder.h"

namespace qx {
namespace {

TEST(GameApp, WithoutTheDataFolderItRefusesToStartAndSaysWhy) {
  test::TTempProgramFolder folder;
  test::WriteStartData(folder.Path);
  std::filesystem::remove_all(folder.Path / "data");
  TGameApp game({TPacing::Unpaced});
  EXPECT_FALSE(game.Start());
  EXPECT_NE(game.Error().find("data"), std::string::npos);
  game.RunFramesInline(10);  // nothing to run, nothing breaks
}

TEST(GameApp, HeadlessRunStepsTheTitleAndKeepsTheOptionsAtExit) {
  test::TTempProgramFolder folder;
  test::WriteStartData(folder.Path);
  {
    TGameApp game({TPacing::Unpaced});
    ASSERT_TRUE(game.Start()) << game.Error();
    EXPECT_EQ(game.Scenes().CurrentSceneNo(), scTitle);
    game.RunFramesInline(300);
    EXPECT_EQ(game.Glb().LDt.Loop_c.load(), 300);
    EXPECT_EQ(game.Glb().ErrFlag.load(), 0);
    // No configuration file: the zeroed record asks for the double-size window.
    EXPECT_EQ(game.WindowScale(), 2);
    EXPECT_EQ(game.Glb().ClientWidth, 1024u);
  }
  EXPECT_EQ(std::filesystem::file_size(folder.Path / "data" / "qxoption.vek"), 136u);
}

TEST(GameApp, FramesAreDrawnAndPresentedThroughTheWindow) {
  test::TTempProgramFolder folder;
  test::WriteStartData(folder.Path);
  platform::NullPresenter presenter;
  TGameAppConfig config;
  config.Pacing = TPacing::Unpaced;
  config.Presenter = &presenter;
  TGameApp game(config);
  ASSERT_TRUE(game.Start()) << game.Error();
  EXPECT_EQ(presenter.Width(), 1024);
  EXPECT_EQ(presenter.Height(), 480);
  game.RunFramesInline(1);
  EXPECT_EQ(presenter.Frames(), 1);
  // Later frames reach the window only when they differ from the one shown.
  game.RunFramesInline(19);
  EXPECT_GE(presenter.Frames(), 1);
  EXPECT_LE(presenter.Frames(), 20);
}

}  // namespace
}  // namespace qx
