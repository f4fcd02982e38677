// The team select and the versus card driven by scripted key words: the next
// scene and the teams each path leaves, the watch mode's roulette, the mouse,
// and the records a room member sends.
#include "app/scenes/team_select/team_select_scene.h"

#include <gtest/gtest.h>

#include "app/scene/menu_sync.h"
#include "app/scenes/team_screens/team_screen.h"
#include "app/scenes/versus/versus_scene.h"
#include "data/edition.h"
#include "data/random.h"
#include "support/menu_rig.h"

namespace qx {
namespace {

using test::TMenuRig;

constexpr int kSameTeam = -2;
constexpr int kLastRosterTeam = 23;

struct TTeamCase {
  const char* Name;
  uint8_t Mode;
  const char* Script;
  TSceneNo Next;
  int Team0;  // -1: not checked
  int Team1;
  int AltTeam1 = kSameTeam;  // side 1's team with the alternative presets, where it differs
};

// Teams start at 0 and 1 (the fixture's settings); with the alternative presets a one-to-one
// match starts both sides at team 0.
const TTeamCase kTeamCases[] = {
    {"TournamentPicksBothTeams", 0, "R 1 L L 1", scVersus, 1, 23},
    {"TournamentBackBeforeDecidingLeaves", 0, "2", scModeSelect, -1, -1},
    {"TournamentBackOnComputerSideReopensOwn", 0, "1 2 R 1 1", scVersus, 1, 1},
    {"TournamentButtonThreeDecides", 0, "L 3 3", scVersus, 23, 1},
    {"TeamsWrapBothWays", 0, "L 1 R R R R R R R R R R R R R R R R R R R R R R R 1", scVersus, 23,
     0},
    {"OneToOneEachPadPicksItsSide", 1, "R/L 1/. ./1", scVersus, 1, 0, kLastRosterTeam},
    {"OneToOneSideTwoWaitsAFrameAfterPlayerOne", 1, "1/1 ./1", scVersus, 0, 1, 0},
    {"OneToOneUndoOfOwnSide", 1, "./1 ./2 ./R ./1 1/.", scVersus, 0, 2, 1},
    {"OneToOneSideTwoBackNeverLeaves", 1, "1/. ./2 R/. ./1", scVersus, 0, 1, 0},
    {"WatchCancelledRouletteIsEditedLikeTheTournament", 2, "L 1 1", scVersus, -1, -1},
    {"WatchBackLeaves", 2, "2", scModeSelect, -1, -1},
};

class TeamSelectPaths : public testing::TestWithParam<TTeamCase> {};

TEST_P(TeamSelectPaths, LeaveTheSceneAndTeams) {
  const TTeamCase& c = GetParam();
  TMenuRig rig(c.Mode);
  TQXTSLScene scene(rig.Links(), rig.Services());
  rig.Play(scene, c.Script);
  if (scene.GetNextSceneNo() == scTeamSelect) {
    rig.Frame(scene);  // the confirmed scene leaves on the next step
  }
  ASSERT_EQ(scene.GetNextSceneNo(), c.Next);
  const TQXSceneSettings& s = rig.F.Scene.Settings;
  if (c.Team0 >= 0) {
    EXPECT_EQ(s.Team[0], c.Team0);
    EXPECT_EQ(s.Team[1], AltPresetMode == 1 && c.AltTeam1 != kSameTeam ? c.AltTeam1 : c.Team1);
  }
  EXPECT_EQ(s.Formation[0], 0);
  EXPECT_EQ(s.Formation[1], 0);
}

INSTANTIATE_TEST_SUITE_P(Scripts, TeamSelectPaths, testing::ValuesIn(kTeamCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TeamSelectTest, WatchRouletteDecidesBothAtFrame150) {
  TMenuRig rig(2, mcBothCpu);
  RandSeed = 7;
  TQXTSLScene scene(rig.Links(), rig.Services());
  EXPECT_EQ(rig.Idle(scene, 400), 152);  // decided on frame 151, left on the next
  EXPECT_EQ(scene.GetNextSceneNo(), scVersus);
  for (int side = 0; side < 2; ++side) {
    EXPECT_LT(rig.F.Scene.Settings.Team[side], 24);
  }
  // Eight spins a side, the first of each silent.
  EXPECT_EQ(rig.Sound.Side.size(), 14u);
}

TEST(TeamSelectTest, WatchQuickPickTakesTheSeedsBelowTheLastTeam) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    TMenuRig rig(2, mcBothCpu);
    RandSeed = seed;
    TQXTSLScene scene(rig.Links(), rig.Services());
    RandSeed = seed;
    const int32_t a = Random(23);
    const int32_t b = Random(23);
    rig.Play(scene, "3");
    rig.Frame(scene);
    ASSERT_EQ(scene.GetNextSceneNo(), scVersus);
    EXPECT_EQ(rig.F.Scene.Settings.Team[0], a);
    EXPECT_EQ(rig.F.Scene.Settings.Team[1], b);
  }
}

TEST(TeamSelectTest, MouseArrowsAndNameInTheTournamentNotInOfflineOneToOne) {
  for (const uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
    TMenuRig rig(mode);
    TQXTSLScene scene(rig.Links(), rig.Services());
    rig.Frame(scene);    // the draw lays out the rectangles
    rig.Click(226, 56);  // side 0's right arrow
    rig.Frame(scene);
    rig.Click(150, 50);  // side 0's name
    rig.Frame(scene);
    const TTslSideState st = LoadTslSide(rig.Glb, 0);
    EXPECT_EQ(st.Team, mode == 0 ? 1 : 0) << int(mode);
    EXPECT_EQ(st.TeamDecided, mode == 0 ? 1 : 0) << int(mode);
  }
}

TEST(TeamSelectTest, PickedSideBlinksAndShowsItsArrows) {
  TMenuRig rig(0);
  TQXTSLScene scene(rig.Links(), rig.Services());
  rig.Frame(scene);
  EXPECT_TRUE(rig.Painter.Has("128,56 v0"));   // side 0's arrow while the counter is low
  EXPECT_FALSE(rig.Painter.Has("280,56 v0"));  // side 1 waits for side 0
  for (int i = 0; i < 15; ++i) {
    rig.Frame(scene);
  }
  EXPECT_TRUE(rig.Painter.Has("144,56 v1"));  // blinking "TEAM"
  EXPECT_FALSE(rig.Painter.Has("128,56 v0"));
}

// A room with this member as the host (member 0) and one guest (member 1) on side 1, both in the
// exchange.
void OpenRoom(TMenuRig& rig, int32_t own) {
  rig.Net.Active = true;
  rig.Net.Members = {true, true, false, false};
  rig.Net.Own = own;
  rig.Net.Host = own == 0;
  rig.Glb.Keys.LockStepOn = 1;
  rig.Glb.Keys.InExchange.Start([&](int32_t m) { return rig.Net.Members[static_cast<size_t>(m)]; });
  rig.Glb.Room.SceneSync[TGlobalVEK::kSideBytesAt + 0] = 1;
  rig.Glb.Room.SceneSync[TGlobalVEK::kSideBytesAt + 1] = 2;
  rig.Glb.BuildSlotMaps();
}

void PutGuestRecord(TMenuRig& rig, TSceneNo scene, int32_t member,
                    std::initializer_list<uint8_t> bytes) {
  TSyncRecord rec = ReceivedSyncRecord(rig.Glb, scene, member);
  std::fill(rec.begin(), rec.end(), uint8_t{0});
  std::copy(bytes.begin(), bytes.end(), rec.begin());
  rec[kSyncSceneByte] = scene;
}

TEST(TeamSelectTest, HostTakesOnlyGuestRecordsInRange) {
  struct TCase {
    std::initializer_list<uint8_t> Bytes;
    int Team1;
  };
  const TCase cases[] = {
      {{1, 0, 5, 0, 0}, 5},    // side 1, team 5
      {{1, 0, 200, 0, 0}, 1},  // team out of range: dropped
      {{7, 0, 5, 0, 0}, 1},    // side out of range: dropped
      {{1, 9, 5, 0, 0}, 1},    // flag out of range: dropped
  };
  for (const TCase& c : cases) {
    TMenuRig rig(1, mcBothHuman);
    TQXTSLScene scene(rig.Links(), rig.Services());
    OpenRoom(rig, 0);
    LoadTslSide(rig.Glb, 1);
    TTslSideState st1 = LoadTslSide(rig.Glb, 1);
    st1.Team = 1;
    StoreTslSide(rig.Glb, 1, st1);
    PutGuestRecord(rig, scTeamSelect, 1, c.Bytes);
    rig.Frame(scene);
    EXPECT_EQ(LoadTslSide(rig.Glb, 1).Team, c.Team1);
    // The host sends both sides' records, each marked with the scene.
    EXPECT_EQ(OwnSyncRecord(rig.Glb, scTeamSelect, 1)[0], 1);
    EXPECT_EQ(OwnSyncRecord(rig.Glb, scTeamSelect, 1)[kSyncSceneByte], scTeamSelect);
  }
}

TEST(TeamSelectTest, RecordOfAMemberNotInTheRoomIsIgnored) {
  TMenuRig rig(1, mcBothHuman);
  TQXTSLScene scene(rig.Links(), rig.Services());
  OpenRoom(rig, 0);
  PutGuestRecord(rig, scTeamSelect, 2, {1, 0, 9, 0, 0});  // member 2 never joined
  rig.Frame(scene);
  // As it started (team 0 with the alternative presets of a one-to-one match).
  EXPECT_EQ(LoadTslSide(rig.Glb, 1).Team, AltPresetMode == 1 ? 0 : 1);
  rig.Net.Members[2] = true;
  rig.Glb.Room.SlotToMember[1] = 2;  // and plays side 1's first slot
  rig.Glb.Keys.InExchange.Add(2);    // started by the host
  rig.Frame(scene);
  EXPECT_EQ(LoadTslSide(rig.Glb, 1).Team, 9);
}

// A player who came into the room while the exchange runs takes no part in the menus until the
// host starts it: the room leaves without waiting for it (it cannot come here before its start).
TEST(TeamSelectTest, ANewcomerTheHostHasNotStartedIsNotWaitedFor) {
  TMenuRig rig(1, mcBothHuman);
  TQXTSLScene scene(rig.Links(), rig.Services());
  OpenRoom(rig, 0);
  rig.Net.Members[2] = true;                              // in the room, not in the exchange
  PutGuestRecord(rig, scTeamSelect, 1, {1, 1, 4, 1, 0});  // side 1 decided and ready
  rig.Play(scene, "1");
  rig.Frame(scene);
  rig.Frame(scene);
  EXPECT_EQ(scene.GetNextSceneNo(), scVersus);
}

TEST(TeamSelectTest, OneToOneSideWithoutAPlayerIsTheComputers) {
  TMenuRig rig(1, mcBothHuman);
  TQXTSLScene scene(rig.Links(), rig.Services());
  OpenRoom(rig, 0);
  rig.Glb.Room.SceneSync[TGlobalVEK::kSideBytesAt + 1] = 0;  // the guest watches
  rig.Glb.BuildSlotMaps();
  rig.Frame(scene);
  EXPECT_EQ(LoadTslSide(rig.Glb, 1).TeamDecided, 1);
  EXPECT_EQ(LoadTslSide(rig.Glb, 0).TeamDecided, 0);
}

TEST(TeamSelectTest, RoomWaitsForEveryMemberBeforeLeaving) {
  TMenuRig rig(1, mcBothHuman);
  TQXTSLScene scene(rig.Links(), rig.Services());
  OpenRoom(rig, 0);
  PutGuestRecord(rig, scTeamSelect, 1, {1, 1, 4, 0, 0});  // side 1 decided, not ready
  rig.Play(scene, "1");
  rig.Frame(scene);
  EXPECT_EQ(scene.GetNextSceneNo(), scTeamSelect);
  PutGuestRecord(rig, scTeamSelect, 1, {1, 1, 4, 1, 0});  // now ready
  rig.Frame(scene);
  rig.Frame(scene);
  EXPECT_EQ(scene.GetNextSceneNo(), scVersus);
  EXPECT_EQ(rig.F.Scene.Settings.Team[1], 4);
}

TEST(VersusTest, LeavesOnAPressAClickOrAfterSixSeconds) {
  struct TCase {
    const char* Name;
    const char* Script;
    bool Click;
    int32_t Frames;  // frames until it asks for the position select
  };
  const TCase cases[] = {
      {"ButtonOne", "1", false, 3},
      {"ButtonThree", "3", false, 3},
      {"Click", "", true, 2},
      {"Timer", "", false, 361},
  };
  for (const TCase& c : cases) {
    TMenuRig rig(0);
    TQXVSScene scene(rig.Links(), rig.Services());
    if (c.Click) {
      rig.Click(10, 10);
    }
    rig.Play(scene, c.Script);
    const int32_t idle = rig.Idle(scene, 400);
    EXPECT_EQ(rig.Frames, c.Frames) << c.Name << " idle " << idle;
    EXPECT_EQ(scene.GetNextSceneNo(), scPosSelect) << c.Name;
    EXPECT_EQ(rig.Sound.Sse, std::vector<int32_t>{5}) << c.Name;  // the jingle, once
  }
}

TEST(VersusTest, ResetsTheOrdersAndShowsTheFirstMemberAsPortrait) {
  TMenuRig rig(0);
  TQXVSScene scene(rig.Links(), rig.Services());
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(rig.F.Scene.Settings.MemberOfSlot[side][i], -1);
      EXPECT_EQ(rig.F.Scene.Settings.SlotOfMember[side][i], -1);
    }
  }
  rig.Frame(scene);
  // The order is not chosen yet: the portrait shows member 0, never member -1.
  const auto& heads = rig.Roster.Heads;
  EXPECT_NE(std::find(heads.begin(), heads.end(), "0@198,44"), heads.end());
  EXPECT_NE(std::find(heads.begin(), heads.end(), "0@350,44"), heads.end());
  EXPECT_TRUE(rig.Painter.Has(Sjis("かちぬきじあい＿（＿１Ｐ＿ＶＳ＿ＣＯＭ）")));
  rig.Glb.Config.CfgData.Language = kLanguageEnglish;
  rig.Frame(scene);
  EXPECT_TRUE(rig.Painter.Has(Sjis("ＴＯＵＲＮＡＭＥＮＴ＿（＿１Ｐ＿ＶＳ＿ＣＯＭ）")));
}

TEST(VersusTest, HostLeavesOnlyWhenItsOwnPressAndEveryGuestAreReady) {
  TMenuRig rig(1, mcBothHuman);
  TQXVSScene scene(rig.Links(), rig.Services());
  OpenRoom(rig, 0);
  PutGuestRecord(rig, scVersus, 1, {1, 1});  // the guest is ready
  rig.Frame(scene);
  rig.Frame(scene);
  EXPECT_EQ(scene.GetNextSceneNo(), scVersus);  // the host has not pressed
  rig.Play(scene, "1");
  rig.Idle(scene, 3);
  EXPECT_EQ(scene.GetNextSceneNo(), scPosSelect);
}

}  // namespace
}  // namespace qx
