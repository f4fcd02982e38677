// The developer edition's keys and save states on the headless game: game speed,
// pause and single step, save and load of a running match, and the constants
// written back when the game ends. The other editions have no such keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/loop/game_devices.h"
#include "app/scene/scene_ctrl.h"
#include "app/scene/scene_world.h"
#include "app/shell/dev_keys.h"
#include "app/shell/game_app.h"
#include "app/shell/game_config.h"
#include "app/shell/shell_flags.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/player_rec.h"
#include "platform/game_window.h"
#include "platform/presenter.h"
#include "platform/text_codec.h"
#include "sound_input/input_hub.h"
#include "support/start_data.h"
#include "support/temp_program_folder.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

class DevKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if constexpr (DevDataMode != 1) {
      GTEST_SKIP() << "only the developer edition has these keys";
    }
    test::WriteStartData(folder_.Path);
    game_ = std::make_unique<TGameApp>(TGameAppConfig{TPacing::kUnpaced});
    ASSERT_TRUE(game_->Start()) << game_->Error();
    keys_ = game_->DevKeys();
    ASSERT_NE(keys_, nullptr);
  }

  // Into a match, on until its play has begun (the pause holds only then).
  void EnterMatch() {
    // A match is reached through the position select, which leaves every order entry set.
    TQXSceneSettings& s = game_->Scenes().GetSceneData().Settings;
    for (int side = 0; side < 2; ++side) {
      for (int m = 0; m < kSideMembers; ++m) {
        s.MemberOfSlot[side][m] = m;
        s.SlotOfMember[side][m] = m;
      }
    }
    game_->Scenes().SetScene(scMatch);
    for (int i = 0; i < 3000 && !game_->Scenes().IsMatchPlaying(); ++i) {
      game_->RunFramesInline(1);
    }
    ASSERT_TRUE(game_->Scenes().IsMatchPlaying());
  }

  // The match as a save state would hold it, without the frame number.
  std::vector<uint8_t> MatchBytes() {
    TAllObTx& block = *game_->Scenes().World().AllObTx();
    block.SnapshotSave(false, 0);
    const auto* p = reinterpret_cast<const uint8_t*>(&block.Snapshot);
    return {p, p + sizeof(TQXSnapshot)};
  }

  std::string Status() { return platform::Cp932ToUtf8(game_->Glb().StatusMsg()); }

  test::TTempProgramFolder folder_;
  std::unique_ptr<TGameApp> game_;
  TDevKeys* keys_ = nullptr;
};

// F4 switches the pads a replay plays between none and three; F6 the hit display byte.
TEST_F(DevKeys, F4SwitchesTheReplayPadsAndF6TheHitDisplay) {
  const TADIVEK& hub = game_->Devices().Hub();
  EXPECT_EQ(hub.PadCount(), 2);
  for (const int expected : {0, 3, 0}) {
    keys_->OnKey(platform::kKeyF4, false);
    game_->RunFramesInline(1);
    EXPECT_EQ(hub.PadCount(), expected);
    EXPECT_EQ(hub.LastReplayPad(), 3 - expected);
    EXPECT_EQ(Status(), "ＣＰＵ切り替えっ…！");
  }
  for (const uint8_t expected : {1, 0}) {
    keys_->OnKey(platform::kKeyF6, false);
    EXPECT_EQ(game_->Glb().Dev.HitDisplay.load(), expected);
    EXPECT_EQ(Status(), "判定表示切り替えっ…！");
  }
}

// The watches are written over the picture while the debug text is on; F7 turns it off and on.
TEST_F(DevKeys, F7HidesAndShowsTheWatchesOverThePicture) {
  // A game that draws its frames, onto a presenter that shows nothing.
  platform::NullPresenter presenter;
  std::vector<std::string> watch;
  TGameAppConfig config{TPacing::kUnpaced};
  config.Presenter = &presenter;
  config.SetWatchLines = [&watch](const std::vector<std::string>& lines) { watch = lines; };
  game_.reset();
  game_ = std::make_unique<TGameApp>(config);
  ASSERT_TRUE(game_->Start()) << game_->Error();
  keys_ = game_->DevKeys();
  const auto shows_ball = [&] {
    return std::find(watch.begin(), watch.end(), "ball: = 5") != watch.end();
  };
  game_->Glb().WatchInt("ball:", 5);
  game_->RunFramesInline(1);
  EXPECT_TRUE(shows_ball());
  keys_->OnKey(platform::kKeyF7, false);
  game_->RunFramesInline(1);
  EXPECT_TRUE(watch.empty());
  keys_->OnKey(platform::kKeyF7, false);
  game_->RunFramesInline(1);
  EXPECT_TRUE(shows_ball());
  game_.reset();  // before the presenter goes
}

TEST_F(DevKeys, SpeedStaysWithinItsRangeAndShowsItsMarks) {
  for (int i = 0; i < 5; ++i) {
    keys_->OnKey(platform::kKeyF3, false);
  }
  EXPECT_EQ(game_->Flags().GameSpeed.load(), 3);
  EXPECT_EQ(Status(), "げーむすぴーど - ○○○◎○○●");
  for (int i = 0; i < 7; ++i) {
    keys_->OnKey(platform::kKeyF1, false);
  }
  EXPECT_EQ(game_->Flags().GameSpeed.load(), -3);
  EXPECT_EQ(GameSpeedLine(0), "げーむすぴーど - ○○○●○○○");
  EXPECT_EQ(GameSpeedLine(2), "げーむすぴーど - ○○○◎○●○");
  for (const int expected : {2, 3, 4, 1}) {
    keys_->OnKey(platform::kKeyF11, false);
    EXPECT_EQ(game_->Flags().DrawDivisor.load(), expected);
  }
  EXPECT_EQ(Status(), "描画回数1/1");
}

// A speed change counts the drawn frames afresh, so the caption's rate is the new speed's.
TEST(DevCaption, ASpeedKeyCountsTheDrawnFramesAfresh) {
  if constexpr (DevDataMode != 1) {
    GTEST_SKIP() << "only the developer edition has these keys";
  }
  constexpr int kFramesBefore = 10;
  test::TTempProgramFolder folder;
  test::WriteStartData(folder.Path);
  platform::NullPresenter presenter;
  TGameAppConfig config;
  config.Pacing = TPacing::kUnpaced;
  config.Presenter = &presenter;
  TGameApp game(config);
  ASSERT_TRUE(game.Start()) << game.Error();
  TDevKeys& keys = *game.DevKeys();
  for (const int key : {platform::kKeyF1, platform::kKeyF3}) {
    game.RunFramesInline(kFramesBefore);
    keys.OnKey(key, false);
    game.RunFramesInline(1);  // the count starts again before this frame is drawn
    // (0 when the once-a-second caption refresh fell on this very frame)
    EXPECT_LE(game.Loop().FramesDrawn(), 1) << key;
  }
}

TEST_F(DevKeys, AFastFrameRunsSpeedPlusOneStepsAndAPausedFrameStepsOnce) {
  EnterMatch();
  keys_->OnKey('4', false);
  keys_->OnKey(platform::kKeyF8, false);
  ASSERT_EQ(Status(), "ばっちりおぼえとくぜ！！ : #4");
  ASSERT_TRUE(fs::exists(folder_.Path / "data" / "SaveData4.qxsv"));
  game_->RunFramesInline(40);
  const std::vector<uint8_t> normal = MatchBytes();

  keys_->OnKey(platform::kKeyF9, false);
  ASSERT_EQ(Status(), "ばっちりおもいだしたぜ！！ : #4");
  for (int i = 0; i < 3; ++i) {
    keys_->OnKey(platform::kKeyF3, false);
  }
  game_->RunFramesInline(10);  // four steps a frame
  EXPECT_EQ(MatchBytes(), normal);

  // Paused, frames change nothing; each F3 runs exactly one step.
  keys_->OnKey(platform::kKeyF9, false);
  for (int i = 0; i < 3; ++i) {
    keys_->OnKey(platform::kKeyF1, false);
  }
  game_->RunFramesInline(1);
  const std::vector<uint8_t> one_step = MatchBytes();
  keys_->OnKey(platform::kKeyF9, false);
  keys_->OnKey(platform::kKeyF2, false);
  EXPECT_EQ(Status(), "止まれー");
  game_->RunFramesInline(5);
  keys_->OnKey(platform::kKeyF3, false);
  game_->RunFramesInline(5);
  EXPECT_EQ(MatchBytes(), one_step);
  EXPECT_EQ(game_->Flags().Paused.load(), 1);
}

TEST_F(DevKeys, ABadOrMissingSaveStateLeavesTheMatchAlone) {
  keys_->OnKey(platform::kKeyF8, false);  // outside a match: nothing is written
  EXPECT_EQ(Status(), "ばっちりおぼえられません : #0");
  EXPECT_FALSE(fs::exists(folder_.Path / "data" / "SaveData0.qxsv"));
  EnterMatch();
  const std::vector<uint8_t> before = MatchBytes();
  keys_->OnKey(platform::kKeyF9, false);
  EXPECT_EQ(Status(), "ばっちりおもいだせません : #0");
  std::ofstream(folder_.Path / "data" / "SaveData0.qxsv", std::ios::binary)
      << std::string(1000, '\x7f');
  keys_->OnKey(platform::kKeyF9, false);
  EXPECT_EQ(Status(), "ばっちりおもいだせません : #0");
  EXPECT_EQ(MatchBytes(), before);
}

TEST_F(DevKeys, TheCsvTablesAreLoadedAndWrittenBesideTheProgram) {
  const TAllObTx& block = *game_->Scenes().World().AllObTx();
  const auto* rank = reinterpret_cast<const char*>(block.RankTable);
  std::ifstream in(folder_.Path / "QXRankdata.vek", std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(written, std::string(rank, sizeof block.RankTable));
  EXPECT_GT(block.RankTable[0].Col[kRankDivisorColumn], 0);
  EXPECT_EQ(fs::file_size(folder_.Path / "QXShootdata.vek"), sizeof block.ShotTable);
}

TEST_F(DevKeys, TheConstantsAreWrittenBackWhenTheGameEnds) {
  game_.reset();
  EXPECT_TRUE(fs::exists(folder_.Path / "qxini.vek"));
  EXPECT_TRUE(fs::exists(folder_.Path / "data" / "dbg" / "qx.ini"));
}

TEST(DevPads, AJoystickPadAlsoSavesAndLoadsWithItsButtons6And7) {
  if constexpr (DevDataMode != 1) {
    GTEST_SKIP() << "only the developer edition adds these buttons";
  }
  test::TTempProgramFolder folder;
  test::WriteStartData(folder.Path);
  TGameAppConfig config{TPacing::kUnpaced};
  TQXCfgRec cfg = DefaultConfig();
  cfg.PadDevice[0] = 1;  // joystick 1
  config.Cfg = cfg;
  TGameApp game(config);
  ASSERT_TRUE(game.Start()) << game.Error();
  const auto& buttons = game.Devices().Hub().LocalPad(0).ButtonMap();
  EXPECT_EQ(buttons[0], 0);
  EXPECT_EQ(buttons[3], TGenDI::kButtonNone);
  EXPECT_EQ(buttons[4], 5);  // device buttons count from 0: joystick button 6
  EXPECT_EQ(buttons[5], 6);
  EXPECT_EQ(buttons[6], TGenDI::kButtonNone);
  EXPECT_NE(game.Devices().Hub().LocalPad(1).ButtonMap()[4], 5);  // a keyboard pad: unchanged
}

}  // namespace
}  // namespace qx
