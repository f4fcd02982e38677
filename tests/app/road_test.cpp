// The whole menu road as a player walks it, in the real game window with key
// events sent to it: the data pack built from the repository's sources, the
// game started in a fresh program folder, the title, the menus, a match at the
// shortest game time the options offer, its result and the way back to the
// title, then the options screen. A picture of every scene stays in
// <build>/shots/road_<edition>_*.png to be looked at.
#include <QApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/scene/menu_sync.h"
#include "app/scene/scene_ctrl.h"
#include "app/scene/scene_world.h"
#include "app/scenes/match/match_world.h"
#include "app/shell/game_app.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/ball_rec.h"
#include "match/match_env.h"
#include "platform/support/offscreen_main.h"
#include "support/built_pack.h"
#include "support/game_in_window.h"

namespace qx {
namespace {

// Linux input numbers of the keys the data pack's configuration uses (the X server adds 8).
constexpr int kUp = 103;
constexpr int kLeft = 105;
constexpr int kDown = 108;
constexpr int kZ = 44;  // button 1
constexpr int kX = 45;  // button 2
constexpr int kC = 46;  // button 3
constexpr int kFrameChunk = 10;
constexpr int32_t kPlayerSide = 0;  // the side the keys play; the computer plays the other

std::string Edition() {
  return RegionalEdition == 1 ? "regional" : "full";
}

class Road : public test::GameInWindow {
 protected:
  void SetUp() override {
    // ctest runs the cases side by side, so each plays from a program folder of its own.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::filesystem::path folder = ShotsFolder() / ("road_" + Edition() + "_program_" + name);
    std::filesystem::remove_all(folder);
    test::CopyBuiltPack(folder);
    if (HasFatalFailure()) {
      return;
    }
    // The shortest game the options offer: one minute.
    TSceneData options;
    options.Options[0].GameTime = 1;
    const platform::FileResult saved = SaveOptionFile(options, folder / "data" / "qxoption.vek");
    ASSERT_TRUE(saved.ok()) << saved.reason;
    StartGame(folder);
    if (HasFatalFailure()) {
      return;
    }
    game_->Glb().Config.CfgData.Language = kLanguageEnglish;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(Widget()->window(), &activate);
  }

  // One press: down for two frames, up for two.
  void Press(int code) {
    Key(code, true);
    Frames(2);
    Key(code, false);
    Frames(2);
  }
  // Runs until scene `n` is current; false when it did not come within `max` frames.
  bool RunUntil(TSceneNo n, int64_t max) {
    for (int64_t f = 0; f < max && Scene() != n; f += kFrameChunk) {
      Frames(kFrameChunk);
    }
    return Scene() == n;
  }
  // Runs until the scene is no longer `n`; false when it stayed for `max` frames.
  bool RunUntilLeft(TSceneNo n, int64_t max) {
    for (int64_t f = 0; f < max && Scene() == n; f += kFrameChunk) {
      Frames(kFrameChunk);
    }
    return Scene() != n;
  }
  // Presses `code` now and then until scene `n` is current.
  bool PressUntil(int code, TSceneNo n, int max_presses, int64_t gap = 20) {
    for (int i = 0; i < max_presses && Scene() != n; ++i) {
      Press(code);
      Frames(gap);
    }
    return Scene() == n;
  }
  void Shot(const std::string& name) {
    Frames(1);
    const std::filesystem::path file = ShotsFolder() / ("road_" + Edition() + "_" + name + ".png");
    EXPECT_TRUE(Widget()->grab().save(QString::fromStdString(file.string()))) << file;
  }
  uint8_t MatchPhase() { return game_->Scenes().World().MatchPhase(); }
  // The player's side holds the ball: its controlled player is the one holding it.
  bool PlayerSideHolds() {
    return game_->Scenes().World().AllObTx()->BallRec.HolderSide == kPlayerSide;
  }
  // Damage numbers floating over the court now.
  int FloatingNumbers() {
    auto* world = dynamic_cast<TMatchWorld*>(&game_->Scenes().World());
    if (world == nullptr || world->Textures() == nullptr) {
      return 0;
    }
    int n = 0;
    for (int i = 0; i < TFontDraw::kNumbers; ++i) {
      n += world->Textures()->Font.Number(i).Age > 0 ? 1 : 0;
    }
    return n;
  }
};

TEST_F(Road, TitleToModeSelectAndBack) {
  ASSERT_EQ(Scene(), scTitle);
  Frames(30);
  Shot("title");
  if constexpr (RegionalEdition == 1) {
    Press(kZ);
    ASSERT_TRUE(RunUntil(scPosSelect, 60));
    Shot("position_select");
  } else {
    Press(kZ);
    ASSERT_TRUE(RunUntil(scModeSelect, 60));
    Frames(60);
    Shot("mode_select");
    Press(kX);  // the cursor to "change connection"
    if constexpr (NoRecordMode == 1) {
      // No connection choice in this edition: the mode select has no way back to the title.
      Frames(60);
      ASSERT_EQ(Scene(), scModeSelect);
      return;
    }
    Press(kZ);
    ASSERT_TRUE(RunUntil(scTitle, 60));
  }
}

TEST_F(Road, AttractDemoStartsOnButton2AndAKeyEndsIt) {
  ASSERT_EQ(Scene(), scTitle);
  Frames(10);
  Press(kX);
  ASSERT_TRUE(RunUntil(scMatch, 120)) << "the demo's textures load and the match takes over";
  EXPECT_EQ(game_->Glb().Net.NetEvents.DemoMode.load(), 1);
  Frames(240);
  Shot("attract_demo");
  EXPECT_EQ(MatchPhase(), mpPlay);
  Press(kX);  // ends the demo: the players walk off, then the title
  EXPECT_EQ(MatchPhase(), mpDemoEnd);
  ASSERT_TRUE(RunUntil(scTitle, 3000));
  EXPECT_EQ(game_->Glb().Net.NetEvents.DemoMode.load(), 0);
  Frames(30);
  Shot("title_after_demo");
}

// From the title through every menu to a match at the shortest game time the options offer,
// its result and back to the title.
TEST_F(Road, TitleThroughTheMenusToAMatchAndBack) {
  ASSERT_EQ(Scene(), scTitle);
  Frames(20);
  Press(kZ);
  if constexpr (RegionalEdition == 0) {
    ASSERT_TRUE(RunUntil(scModeSelect, 60));
    Frames(30);
    Shot("1_mode_select");
    Press(kZ);  // the tournament
    ASSERT_TRUE(RunUntil(scTeamSelect, 60));
    Frames(30);
    Shot("2_team_select");
    ASSERT_TRUE(PressUntil(kZ, scVersus, 6));  // the own team, then the computer's
    Frames(30);
    Shot("3_versus");
    ASSERT_TRUE(PressUntil(kZ, scPosSelect, 4));
  } else {
    ASSERT_TRUE(RunUntil(scPosSelect, 60));
  }
  Frames(30);
  Shot("4_position_select");
  ASSERT_TRUE(PressUntil(kC, scMatch, 6, 60)) << "button 3 places everybody; the computer follows";
  Frames(400);
  Shot("5_match");
  bool damage_shown = false;
  for (int64_t f = 0; f < 6000 && Scene() == scMatch && MatchPhase() != mpAfterResult; ++f) {
    // The player shoots whenever its side has the ball: a side that never throws may keep it
    // for the whole match where the rules set no time limit on holding it.
    if (PlayerSideHolds()) {
      Press(kX);
    } else {
      Frames(1);
    }
    if (!damage_shown && FloatingNumbers() > 0) {
      damage_shown = true;
      Frames(6);
      Shot("5_damage_number");
    }
  }
  ASSERT_EQ(MatchPhase(), mpAfterResult) << "the one-minute match has ended";
  // Each hit was counted on both sides and floated its damage up over the court.
  const auto& results = game_->Glb().Records.MatchResult;
  EXPECT_GT(results[0].HitsTaken + results[1].HitsTaken, 0);
  EXPECT_EQ(results[0].ShotHits, results[1].HitsTaken);
  EXPECT_EQ(results[1].ShotHits, results[0].HitsTaken);
  EXPECT_TRUE(damage_shown);
  Frames(60);
  Shot("6_result");
  ASSERT_TRUE(RunUntilLeft(scMatch, 1000));
  if constexpr (RegionalEdition == 1) {
    ASSERT_EQ(Scene(), scTitle);
  } else if constexpr (NoRecordMode == 1) {
    // Without the connection choice the mode select has no way back to the title: a won
    // tournament goes on to the next opponent, anything else to the mode select.
    for (int i = 0; i < 6 && Scene() == scTeamSelect; ++i) {
      Press(kX);
      Frames(20);
    }
    ASSERT_EQ(Scene(), scModeSelect);
    Frames(80);
    Shot("7_mode_select_again");
    return;
  } else {
    // A won tournament goes on to the next opponent, anything else to the mode select.
    for (int i = 0; i < 6 && Scene() != scTitle; ++i) {
      if (Scene() == scTeamSelect) {
        Press(kX);
      } else if (Scene() == scModeSelect) {
        Press(kX);
        Press(kZ);
      }
      Frames(20);
    }
    ASSERT_EQ(Scene(), scTitle);
  }
  Frames(80);
  Shot("7_title_again");
}

// Watching the computer, the player takes the position select over and sets both sides: side 0
// confirmed by placing everyone, button 2 on an empty side 1 goes back to side 0 with its seven
// members, and only a second button 2 takes one off.
TEST_F(Road, WatchModeGoesBackToSideZeroWithItsMembers) {
  if constexpr (RegionalEdition == 1) {
    GTEST_SKIP() << "no watch mode in the regional edition";
  }
  constexpr int32_t kAll = 7;
  ASSERT_EQ(Scene(), scTitle);
  Frames(20);
  Press(kZ);
  ASSERT_TRUE(RunUntil(scModeSelect, 60));
  Press(kDown);
  Press(kDown);  // the third item: watching the computer
  Press(kZ);
  ASSERT_TRUE(RunUntil(scTeamSelect, 60));
  TQXSceneSettings& settings = game_->Scenes().World().AllObTx()->Env.SceneData->Settings;
  ASSERT_EQ(settings.Mode, mmWatch);
  ASSERT_TRUE(PressUntil(kZ, scVersus, 6));
  ASSERT_TRUE(PressUntil(kZ, scPosSelect, 4));
  Frames(30);
  if (settings.TeamSelectFresh != 0) {
    Press(kLeft);  // the player takes over (the last confirm may have done it already)
  }
  ASSERT_EQ(settings.TeamSelectFresh, 0);
  Press(kC);  // side 0: everyone at once
  const TGlobalVEK& glb = game_->Glb();
  EXPECT_EQ(LoadPslSide(glb, 0).PlacedCount, kAll);
  EXPECT_EQ(LoadPslSide(glb, 0).Done, 1);
  Press(kX);  // side 1 has nobody placed: back to side 0
  Frames(20);
  Shot("watch_back_to_side_0");
  EXPECT_EQ(LoadPslSide(glb, 0).PlacedCount, kAll) << "every member stays where it stood";
  EXPECT_EQ(LoadPslSide(glb, 0).Done, 0) << "side 0 is open again";
  EXPECT_EQ(LoadPslSide(glb, 1).PlacedCount, 0);
  Press(kX);
  EXPECT_EQ(LoadPslSide(glb, 0).PlacedCount, kAll - 1) << "the undo takes one off";
  Press(kZ);  // the last member again: side 0 done, side 1 next
  EXPECT_EQ(LoadPslSide(glb, 0).Done, 1);
  Press(kC);
  ASSERT_TRUE(RunUntil(scMatch, 600)) << "both sides done: the match";
}

TEST_F(Road, OptionsScreen) {
  ASSERT_EQ(Scene(), scTitle);
  if constexpr (RegionalEdition == 1) {
    // The regional title leads only to the position select: the options are shown as such.
    game_->Scenes().SetScene(scOption);
  } else {
    Press(kZ);
    ASSERT_TRUE(RunUntil(scModeSelect, 60));
    // Up from the first item wraps to the last: the options are the last of four without the
    // connection choice, the last but one of six with it.
    Press(kUp);
    if constexpr (NoRecordMode == 0) {
      Press(kUp);
    }
    Press(kZ);
    ASSERT_TRUE(RunUntil(scOption, 60));
  }
  Frames(30);
  Shot("8_options");
  if constexpr (RegionalEdition == 0) {
    Press(kC);  // leaves from any row
    ASSERT_TRUE(RunUntil(scModeSelect, 60));
    if constexpr (NoRecordMode == 0) {
      Press(kX);
      Press(kZ);
      ASSERT_TRUE(RunUntil(scTitle, 60));
    }
  }
}

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  return qxtest::RunWithOffscreenApplication<QApplication>(argc, argv);
}
