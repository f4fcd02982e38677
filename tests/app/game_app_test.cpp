/*
 * Drives TGameApp through its start, its headless frames, the close request, the presenter, the
 * caption steps and the game reset. Each test first fills a temporary program folder with
 * WriteStartData. Each test calls Start and checks that it succeeded before it runs any frames
 * with RunFramesInline. The results are read back through Glb(), Scenes(), a NullPresenter or
 * files the game leaves in the folder. Every test uses kUnpaced pacing.
 */
#include "app/shell/game_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/scene/scene_ctrl.h"
#include "app/shell/game_config.h"
#include "data/game_text.h"
#include "data/glb_record.h"
#include "match/support/hand_data_pack.h"  // the game data the start-up loads
#include "match/support/match_fixture.h"
#include "platform/presenter.h"
#include "platform/text_codec.h"
#include "support/start_data.h"
#include "support/temp_program_folder.h"

namespace qx {
namespace {

TEST(GameApp, WithoutTheDataFolderItRefusesToStartAndSaysWhy) {
  test::TTempProgramFolder folder;
  test::WriteStartData(folder.Path);
  // The start data is written first and only the data folder is taken away, so Start fails for
  // that reason alone and its error text must name the folder.
  std::filesystem::remove_all(folder.Path / "data");
  TGameApp game({TPacing::kUnpaced});
  EXPECT_FALSE(game.Start());
  EXPECT_NE(game.Error().find("data"), std::string::npos);
  game.RunFramesInline(10);  // nothing to run, nothing breaks
}

TEST(GameApp, HeadlessRunStepsTheTitleAndKeepsTheOptionsAtExit) {
  test::TTempProgramFolder folder;
  test::WriteStartData(folder.Path);
  {
    TGameApp game({TPacing::kUnpaced});
    ASSERT_TRUE(game.Start()) << game.Error();
    EXPECT_EQ(game.Scenes().CurrentSceneNo(), scTitle);
    game.RunFramesInline(300);
    // Loop_c counts one per frame run inline and starts at zero after Start: 300 frames give
    // exactly 300.
    EXPECT_EQ(game.Glb().LDt.Loop_c.load(), 300);
    EXPECT_EQ(game.Glb().ErrFlag.load(), 0);
    // No configuration file: the zeroed record asks for the double-size window.
    EXPECT_EQ(game.WindowScale(), 2);
    // The same 1024 width is what the presenter is given in the presentation test.
    EXPECT_EQ(game.Glb().Config.ClientWidth, 1024u);
  }
  // The inner block ends the game first, so the 136-byte options file checked here is one the game
  // wrote while closing.
  EXPECT_EQ(std::filesystem::file_size(folder.Path / "data" / "qxoption.vek"), 136u);
}

TEST(GameApp, TheCloseRequestEndsAnOfflineGameAtTheNextFrameAndASecondOneAtOnce) {
  test::TTempProgramFolder folder;
  test::WriteStartData(folder.Path);
  int ended = 0;
  TGameAppConfig config;
  config.Pacing = TPacing::kUnpaced;
  // Counts how often the game asks for the program to end, so the test can see when the close-down
  // finishes.
  config.EndProgram = [&ended] { ++ended; };
  TGameApp game(config);
  ASSERT_TRUE(game.Start()) << game.Error();
  game.RunFramesInline(1);
  // False means the request only began the close-down; true means the program ends at once.
  EXPECT_FALSE(game.RequestClose()) << "the first request goes through the close-down";
  EXPECT_EQ(ended, 0);
  // One more frame finishes the offline close-down and calls EndProgram exactly once.
  game.RunFramesInline(1);
  EXPECT_EQ(ended, 1) << "no room to leave";
  EXPECT_TRUE(game.RequestClose()) << "a second request ends the program at once";
}

TEST(GameApp, FramesAreDrawnAndPresentedThroughTheWindow) {
  test::TTempProgramFolder folder;
  test::WriteStartData(folder.Path);
  platform::NullPresenter presenter;
  TGameAppConfig config;
  config.Pacing = TPacing::kUnpaced;
  // The presenter is not owned by the game; it is declared before the game, so it is destroyed
  // after it.
  config.Presenter = &presenter;
  TGameApp game(config);
  ASSERT_TRUE(game.Start()) << game.Error();
  // Start sizes the presenter at 1024 by 480 before any frame runs.
  EXPECT_EQ(presenter.Width(), 1024);
  EXPECT_EQ(presenter.Height(), 480);
  game.RunFramesInline(1);
  EXPECT_EQ(presenter.Frames(), 1);
  // Later frames reach the window only when they differ from the one shown.
  game.RunFramesInline(19);
  // Only the bounds can be checked: at least the first frame, and at most one per frame run (20).
  EXPECT_GE(presenter.Frames(), 1);
  EXPECT_LE(presenter.Frames(), 20);
}

// The start-up's own steps show in the caption before the scene controller's, and a
// Japanese start says it is ready ("初期化完了" and the time it took) for 60 frames.
TEST(GameApp, TheStartShowsItsStepsInTheCaptionAndSaysWhenItIsReady) {
  constexpr int32_t kReadyFrames = 60;
  struct TCase {
    uint32_t Language;
    bool SaysReady;
  };
  // Language 1 must report that it is ready and language 2 must not; each case gets a fresh folder
  // and game.
  for (const TCase c : {TCase{1, true}, TCase{2, false}}) {
    SCOPED_TRACE(c.Language);
    test::TTempProgramFolder folder;
    test::WriteStartData(folder.Path);
    std::vector<std::string> captions;
    TGameAppConfig config;
    config.Pacing = TPacing::kUnpaced;
    config.SetCaption = [&captions](std::string_view text) { captions.emplace_back(text); };
    // The record goes in through the config, so the game uses this language without reading a
    // configuration file.
    TQXCfgRec cfg = DefaultConfig();
    cfg.Language = c.Language;
    config.Cfg = cfg;
    TGameApp game(config);
    ASSERT_TRUE(game.Start()) << game.Error();
    // Captions are compared as CP932 bytes, so the expected texts are converted the same way.
    const std::vector<std::string> steps = {
        ProgressDots(0) + " " + platform::Utf8ToCp932("DDDD初期化"),
        ProgressDots(1) + " " + platform::Utf8ToCp932("Window初期化"),
        ProgressDots(2) + " " + platform::Utf8ToCp932("DDID初期化")};
    // At least one caption must follow the three start-up steps: the scene controller's own
    // caption.
    ASSERT_GE(captions.size(), steps.size() + 1);
    // Only the first three captions are compared with the steps.
    EXPECT_EQ(std::vector<std::string>(captions.begin(), captions.begin() + 3), steps);
    const std::string ready = platform::Utf8ToCp932("初期化完了");
    // rfind with position 0 is a starts-with test, because the time taken follows the ready text.
    EXPECT_EQ(game.Glb().StatusMsg().rfind(ready, 0) == 0, c.SaysReady) << game.Glb().StatusMsg();
    EXPECT_EQ(game.Glb().StatusFrames(), c.SaysReady ? kReadyFrames : 0);
  }
}

// The sync start's reset passes the title but keeps the lobby login; the menu's reset does not.
TEST(GameApp, TheSyncStartsResetKeepsTheLobbyLogin) {
  test::TTempProgramFolder folder;
  test::WriteStartData(folder.Path);
  TGameApp game({TPacing::kUnpaced});
  ASSERT_TRUE(game.Start()) << game.Error();
  // The same game is reset twice. The flags are set to 1 again before each reset, so the second
  // pass cannot pass on what the first pass left behind.
  for (const bool keep : {true, false}) {
    TNetSession& net = game.Glb().Net;
    net.LoggedIn.store(1);
    net.NameSet.store(1);
    net.PortsOpen.store(1);
    // Both passes land on scLogin; only the last argument decides whether the three login flags
    // survive the reset.
    game.ResetGame(true, true, scLogin, keep);
    EXPECT_EQ(game.Scenes().CurrentSceneNo(), scLogin);
    EXPECT_EQ(net.LoggedIn.load(), keep ? 1 : 0) << keep;
    EXPECT_EQ(net.NameSet.load(), keep ? 1 : 0) << keep;
    EXPECT_EQ(net.PortsOpen.load(), keep ? 1 : 0) << keep;
  }
}

}  // namespace
}  // namespace qx
