// The options screen driven by scripted key words: the values each path
// leaves in the option record and the sound settings, the rows the pad skips,
// the help line, the time words, and the host's record a guest takes.
#include "app/scenes/options/option_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "app/scene/menu_sync.h"
#include "app/scenes/team_screens/team_screen.h"
#include "data/edition.h"
#include "support/menu_rig.h"

namespace qx {
namespace {

using test::TMenuRig;

// The row of each field on the game page of this edition.
struct TRows {
  int ComLevel, GameTime, BallTime, ShotSpeed, ShotRule, SuprTrig, SuprRng, Bgm, Default, Enter;
};
constexpr TRows kRows = NoRecordMode == 1 ? TRows{-1, 0, 1, 2, 3, 4, 5, -1, 9, 10}
                                          : TRows{0, 1, 2, 3, 4, 5, 6, 7, 10, 11};

// "D" pressed n times, then the rest.
std::string Down(int n, const std::string& rest) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += "D ";
  }
  return s + rest;
}

struct TOptionRig : TMenuRig {
  TOptionRig() : TMenuRig(0) {}
  TQXOptionRec& Opt() { return F.Scene.Opt(); }
};

TEST(OptionSceneTest, PathsLeaveTheirValues) {
  struct TCase {
    const char* Name;
    std::string Script;
    int GameTime, ShotSpeed, ShotRule;
    bool Leaves;
  };
  const TCase cases[] = {
      {"RightRaisesMatchTime", Down(kRows.GameTime, "R 3"), 11, 2, 2, true},
      {"LeftLowersShotSpeed", Down(kRows.ShotSpeed, "L L 3"), 10, 0, 2, true},
      {"ButtonThreeLeavesFromAnyRow", "D D 3", 10, 2, 2, true},
      {"ButtonTwoJumpsToEnter", "2 1", 10, 2, 2, true},
      {"EnterRowLeavesOnButtonOne", "U 1", 10, 2, 2, true},
      {"EditingStaysWithoutEnter", Down(kRows.ShotRule, "R"), 10, 2, 3, false},
      {"DefaultRowRestores", Down(kRows.ShotSpeed, "R R U U") + " U U U U U U U U U U", 10, 4, 2,
       false},
  };
  for (const TCase& c : cases) {
    TOptionRig rig;
    TQXOptionScene scene(rig.Links(), rig.Services());
    rig.Play(scene, c.Script);
    rig.Frame(scene);
    EXPECT_EQ(scene.GetNextSceneNo() == scModeSelect, c.Leaves) << c.Name;
    EXPECT_EQ(rig.Opt().GameTime, c.GameTime) << c.Name;
    EXPECT_EQ(rig.Opt().ShotSpeed, c.ShotSpeed) << c.Name;
    EXPECT_EQ(rig.Opt().ShotRule, c.ShotRule) << c.Name;
  }
}

TEST(OptionSceneTest, DefaultRowPutsTheRulesBack) {
  TOptionRig rig;
  TQXOptionScene scene(rig.Links(), rig.Services());
  rig.Opt().GameTime = 3;
  rig.Opt().ShotSpeed = 0;
  rig.Opt().ComLevel = kLevelVeryHard;
  rig.Glb.Config.CfgData.BgmVolume = 90;
  rig.Play(scene, "U U 1");  // up from the first row: ENTER, then DEFAULT
  EXPECT_EQ(scene.Row(), kRows.Default);
  EXPECT_EQ(rig.Opt().GameTime, 10);
  EXPECT_EQ(rig.Opt().ShotSpeed, 2);
  EXPECT_EQ(rig.Opt().ComLevel, kLevelNormal);
  EXPECT_EQ(rig.Glb.Config.CfgData.BgmVolume, NoRecordMode == 0 ? 25 : 90);
  EXPECT_EQ(scene.GetNextSceneNo(), scOption);
}

TEST(OptionSceneTest, ValuesStopAtTheirEndsSilently) {
  TOptionRig rig;
  rig.Opt().ShotSpeed = 4;
  TQXOptionScene scene(rig.Links(), rig.Services());
  rig.Play(scene, Down(kRows.ShotSpeed, ""));
  const size_t sounds = rig.Sound.Requested.size();
  rig.Play(scene, "R");
  EXPECT_EQ(rig.Opt().ShotSpeed, 4);
  EXPECT_EQ(rig.Sound.Requested.size(), sounds);
  rig.Play(scene, "L");
  EXPECT_EQ(rig.Opt().ShotSpeed, 3);
  EXPECT_EQ(rig.Sound.Requested.size(), sounds + 1);
}

TEST(OptionSceneTest, PadSkipsTheShotWindowRowsUnderRulesWithoutThem) {
  for (const int32_t rule : {0, 1, 2, 3, 4}) {
    TOptionRig rig;
    rig.Opt().ShotRule = rule;
    TQXOptionScene scene(rig.Links(), rig.Services());
    rig.Play(scene, Down(kRows.ShotRule + 1, ""));
    const bool skips = rule == 1 || rule == 3 || rule == 4;
    EXPECT_EQ(scene.Row(), skips ? kRows.SuprRng + 1 : kRows.SuprTrig) << rule;
    rig.Play(scene, "U");
    EXPECT_EQ(scene.Row(), kRows.ShotRule) << rule;
  }
}

TEST(OptionSceneTest, MatchTimeWordsAndTheHelpLine) {
  TOptionRig rig;
  rig.Opt().GameTime = 16;
  rig.Opt().BallTime = 0;
  TQXOptionScene scene(rig.Links(), rig.Services());
  for (int i = 0; i < 60; ++i) {  // a letter every third frame
    rig.Frame(scene);
  }
  EXPECT_TRUE(rig.Painter.Has(Sjis("６０：００")));
  EXPECT_TRUE(rig.Painter.Has(Sjis("むせいげん")));
  // The first row's help is typed out in full on the screen's last text row.
  const std::string help =
      Sjis(NoRecordMode == 1 ? "しあいじかんを＿せっていします" : "しあいじかんを＿せっていします");
  if (NoRecordMode == 0) {
    EXPECT_EQ(scene.HelpText(), "");  // the level row has no help
    EXPECT_TRUE(rig.Glyphs.Cells.empty());
    rig.Play(scene, "D");
    for (int i = 0; i < 60; ++i) {
      rig.Frame(scene);
    }
  }
  EXPECT_EQ(scene.HelpText(), help);
  // Typed out in full inside the screen: fourteen letters and one blank.
  EXPECT_EQ(rig.Glyphs.Cells[228], 14);
  EXPECT_EQ(rig.Glyphs.Cells.size(), 1u);
  // The mouse moves the cursor without changing the help text.
  const std::string before = scene.HelpText();
  rig.Mouse.M.X = 120;
  rig.Mouse.M.Y = 40 + 16 * kRows.ShotRule + 2;
  rig.Frame(scene);
  EXPECT_EQ(scene.Row(), kRows.ShotRule);
  EXPECT_EQ(scene.HelpText(), before);
}

TEST(OptionSceneTest, OutOfRangeValuesFromTheFileAreBroughtIntoRange) {
  TOptionRig rig;
  rig.Opt().GameTime = 99;
  rig.Opt().ShotRule = -3;
  TQXOptionScene scene(rig.Links(), rig.Services());
  EXPECT_EQ(rig.Opt().GameTime, 10);
  EXPECT_EQ(rig.Opt().ShotRule, 2);
  rig.Frame(scene);  // and the draw reads only in-range words
}

TEST(OptionSceneTest, VolumeRowsStepByFiveAndApplyAtOnce) {
  if constexpr (NoRecordMode == 1) {
    GTEST_SKIP() << "this edition has no sound rows";
  }
  TOptionRig rig;
  int32_t pan = -1;
  TMenuServices services = rig.Services();
  services.SetPanWidth = [&pan](int32_t w) { pan = w; };
  rig.Glb.Config.CfgData.BgmVolume = 95;
  rig.Glb.Config.CfgData.SePanWidth = 2;
  TQXOptionScene scene(rig.Links(), services);
  rig.Play(scene, Down(kRows.Bgm, "R R"));
  EXPECT_EQ(rig.Glb.Config.CfgData.BgmVolume, 100);
  EXPECT_EQ(rig.Sound.MusicVolume(), 100);
  rig.Play(scene, "L");
  EXPECT_EQ(rig.Glb.Config.CfgData.BgmVolume, 95);
  rig.Play(scene, "D D R");
  EXPECT_EQ(rig.Glb.Config.CfgData.SePanWidth, 3);
  EXPECT_EQ(pan, 3);
}

// The volumes confirmed with ENTER are handed on to be kept in the configuration file once,
// as the page is left (a reset reads that file again); edits not confirmed are not.
TEST(OptionSceneTest, ConfirmedVolumesAreKeptOnceWhenThePageIsLeft) {
  if constexpr (NoRecordMode == 1) {
    GTEST_SKIP() << "this edition has no sound rows";
  }
  constexpr uint16_t kBgmBefore = 50;
  constexpr uint16_t kBgmRaised = 55;
  struct TCase {
    const char* Name;
    std::string Script;
    int Kept;
  };
  const TCase cases[] = {
      {"ENTER after raising the music", Down(kRows.Bgm, "R 2 1"), 1},
      {"button 3 after raising the music", Down(kRows.Bgm, "R 3"), 1},
      {"raised but not confirmed", Down(kRows.Bgm, "R"), 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TOptionRig rig;
    rig.Glb.Config.CfgData.BgmVolume = kBgmBefore;
    TMenuServices services = rig.Services();
    int kept = 0;
    uint16_t kept_bgm = 0;
    services.KeepConfig = [&] {
      ++kept;
      kept_bgm = rig.Glb.Config.CfgData.BgmVolume;
    };
    TQXOptionScene scene(rig.Links(), services);
    rig.Play(scene, c.Script);
    rig.Frame(scene);
    rig.Frame(scene);
    EXPECT_EQ(kept, c.Kept);
    if (c.Kept != 0) {
      EXPECT_EQ(kept_bgm, kBgmRaised);
    }
  }
}

TEST(OptionSceneTest, GuestTakesTheHostsRulesOnlyWhenAllAreInRange) {
  struct TCase {
    uint8_t GameTime;
    uint8_t ShotRule;
    bool Taken;
  };
  const TCase cases[] = {{5, 3, true}, {17, 3, false}, {5, 9, false}};
  for (const TCase& c : cases) {
    TOptionRig rig;
    TQXOptionScene scene(rig.Links(), rig.Services());
    rig.Net.Active = true;
    rig.Net.Members = {true, true, false, false};
    rig.Net.Members = {true, true, false, false};
    rig.Net.Own = 1;
    rig.Glb.Keys.LockStepOn = 1;
    rig.Glb.Keys.InExchange.Start([](int32_t m) { return m <= 1; });
    TSyncRecord host = ReceivedSyncRecord(rig.Glb, scOption, 0);
    const uint8_t values[] = {3, c.GameTime, 4, 1, c.ShotRule, 0, 0};
    host[0] = 0;
    host[1] = 2;
    std::copy(std::begin(values), std::end(values), host.begin() + 2);
    host[kSyncSceneByte] = scOption;
    rig.Play(scene, "R R");  // a guest's own edits are ignored
    EXPECT_EQ(rig.Opt().GameTime, c.Taken ? 5 : 10) << int(c.GameTime);
    EXPECT_EQ(rig.Opt().ShotRule, c.Taken ? 3 : 2) << int(c.ShotRule);
    EXPECT_EQ(scene.Row(), c.Taken ? 2 : -1);
    // The guest sends its ready byte back.
    EXPECT_EQ(OwnSyncRecord(rig.Glb, scOption, 0)[kSyncSceneByte], scOption);
  }
}

TEST(OptionSceneTest, NetworkPageWaitsForTheGuestsWhenButtonThreeIsPressed) {
  TOptionRig rig;
  rig.Net.Active = true;
  rig.Net.Members = {true, true, false, false};
  rig.Glb.Keys.LockStepOn = 1;
  rig.Glb.Keys.InExchange.Start([](int32_t m) { return m <= 1; });
  rig.Glb.Room.SceneSync[TGlobalVEK::kSideBytesAt + 0] = 1;
  rig.Glb.Room.SceneSync[TGlobalVEK::kSideBytesAt + 1] = 2;
  rig.Glb.BuildSlotMaps();
  TQXOptionScene scene(rig.Links(), rig.Services());
  ASSERT_EQ(scene.Page(), TQXOptionScene::kNetPage);
  TSyncRecord guest = ReceivedSyncRecord(rig.Glb, scOption, 1);
  guest[kSyncSceneByte] = scOption;
  rig.Play(scene, "3");
  rig.Idle(scene, 5);
  EXPECT_EQ(scene.GetNextSceneNo(), scOption);  // the guest is not ready yet
  guest[0] = 1;
  rig.Idle(scene, 5);
  EXPECT_EQ(scene.GetNextSceneNo(), scModeSelect);
}

}  // namespace
}  // namespace qx
