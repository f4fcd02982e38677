// The position select driven by scripted key words: the orders and formations
// each path hands to the match, the computer's placement by its seed, the
// mouse, the match load it asks for, and the peer records it accepts.
#include "app/scenes/pos_select/pos_select_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "app/net/session_event.h"
#include "app/scene/menu_sync.h"
#include "app/scenes/team_screens/team_screen.h"
#include "data/edition.h"
#include "data/random.h"
#include "support/menu_rig.h"

namespace qx {
namespace {

using test::TMenuRig;
using TOrder = std::array<int32_t, 7>;

constexpr TOrder kIdentity = {0, 1, 2, 3, 4, 5, 6};

// Frames until the scene asks for the match load, then the load's end: the scene must then
// ask for the match. False when it never got there.
bool RunToMatch(TMenuRig& rig, TQXPSLScene& scene, int32_t max = 400) {
  for (int32_t i = 0; i < max && PendingSessionEvent(rig.Glb.Net.RsvEv) == TReservedEvent::kNone;
       ++i) {
    rig.Frame(scene);
  }
  if (PendingSessionEvent(rig.Glb.Net.RsvEv) != TReservedEvent::kLoadEnd ||
      rig.Glb.Net.NetEvents.RoomRequested.load() != 1) {
    return false;
  }
  rig.Frame(scene);  // nothing until the load has ended
  if (scene.GetNextSceneNo() != scPosSelect) {
    return false;
  }
  rig.Glb.Net.NetEvents.SyncStarted = 1;
  rig.Frame(scene);
  return scene.GetNextSceneNo() == scMatch;
}

TOrder Order(const TMenuRig& rig, int side) {
  TOrder o{};
  std::copy_n(rig.F.Scene.Settings.MemberOfSlot[side], 7, o.begin());
  return o;
}

bool IsPermutation(const TOrder& o) {
  TOrder sorted = o;
  std::sort(sorted.begin(), sorted.end());
  return sorted == kIdentity;
}

struct TPosCase {
  const char* Name;
  uint8_t Mode;
  uint8_t Control;
  const char* Script;
  TOrder Side0;
  int Formation0;
  int Formation1;
};

const TPosCase kPosCases[] = {
    {"ButtonThreePlacesAllInListOrder", 1, mcBothHuman, "3/3", kIdentity, 1, 1},
    {"OneByOneFromTheCursorThenConfirm",
     1,
     mcBothHuman,
     "D 1 1 1 1 1 1 1 1 ./3",
     {1, 2, 3, 4, 5, 6, 0},
     1,
     1},
    {"FormationsStepAndWrap", 1, mcBothHuman, "L/R L/R L/. 3/3", kIdentity, 2, 3},
    {"UpSkipsAPlacedMember", 1, mcBothHuman, "D D 1 U 1 3/3", {2, 1, 3, 4, 5, 6, 0}, 1, 1},
    {"UpWrapsToTheLastPastPlacedMembers", 1, mcBothHuman, "1 1 U 3/3", {0, 1, 6, 2, 3, 4, 5}, 1, 1},
    {"UndoTakesBackTheLastPlace", 1, mcBothHuman, "1 1 2 D 3/3", {0, 2, 3, 4, 5, 6, 1}, 1, 1},
    {"UndoAfterDoneReopensTheFormation", 1, mcBothHuman, "3 2 L 1 1 ./3", kIdentity, 0, 1},
    {"TournamentComputerPlacesAtOnceAfterButtonThree", 0, mcSide1Cpu, "3", kIdentity, 1, 1},
    {"WatchTakenOverByThePlayer", 2, mcBothCpu, "L 3 3", kIdentity, 1, 1},
    // Back to side 0 with its seven members; the undo then takes the last one off and the
    // cursor, with only that one free, stays on it.
    {"WatchBackToSideZeroThenUndoTakesOneMember", 2, mcBothCpu, "L 3 2 2 D 1 1 3", kIdentity, 1, 1},
    {"WatchBackToSideZeroTwoUndosReorderItsLastTwo",
     2,
     mcBothCpu,
     "L 3 2 2 2 D 1 1 1 3",
     {0, 1, 2, 3, 4, 6, 5},
     1,
     1},
};

class PosSelectPaths : public testing::TestWithParam<TPosCase> {};

TEST_P(PosSelectPaths, HandTheOrdersToTheMatch) {
  const TPosCase& c = GetParam();
  TMenuRig rig(c.Mode, c.Control);
  TQXPSLScene scene(rig.Links(), rig.Services());
  rig.Play(scene, c.Script);
  ASSERT_TRUE(RunToMatch(rig, scene));
  EXPECT_EQ(Order(rig, 0), c.Side0);
  EXPECT_TRUE(IsPermutation(Order(rig, 1)));
  const TQXSceneSettings& s = rig.F.Scene.Settings;
  for (int side = 0; side < 2; ++side) {
    for (int slot = 0; slot < 7; ++slot) {
      EXPECT_EQ(s.SlotOfMember[side][s.MemberOfSlot[side][slot]], slot);
    }
  }
  EXPECT_EQ(s.Formation[0], c.Formation0);
  EXPECT_EQ(s.Formation[1], c.Formation1);
  if constexpr (RegionalEdition == 1) {
    EXPECT_EQ(s.Court, 0);
  } else {
    EXPECT_LT(static_cast<uint32_t>(s.Court), 5u);
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, PosSelectPaths, testing::ValuesIn(kPosCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Watch mode after the player took over: side 0 is confirmed by placing its seventh member;
// button 2 on side 1 with nothing placed there goes back to side 0 with every member still
// placed, and only a further button 2 takes one off.
struct TWatchReturnCase {
  const char* Name;
  const char* Script;
  int32_t Placed0;
  uint8_t Done0;
  uint8_t AllPlaced0;
  uint8_t Formation0;
  int32_t Placed1;
};

TEST(PosSelectTest, WatchModeGoesBackToSideZeroWithItsMembers) {
  constexpr int32_t kAll = TQXPSLScene::kSlots;
  const TWatchReturnCase cases[] = {
      {"side 0 placed at once is confirmed", "L 3", kAll, 1, 1, 1, 0},
      {"back to side 0: all seven stay placed, the side open", "L 3 2", kAll, 0, 1, 1, 0},
      {"the undo after it takes one member off", "L 3 2 2", kAll - 1, 0, 0, 1, 0},
      {"two undos take two", "L 3 2 2 2", kAll - 2, 0, 0, 1, 0},
      {"the reopened side changes its formation", "L 3 2 L", kAll, 0, 1, 0, 0},
      {"button 1 confirms the reopened side again", "L 3 2 1", kAll, 1, 1, 1, 0},
      {"placing the last member again confirms at once", "L 3 2 2 1", kAll, 1, 1, 1, 0},
      {"with a member placed on side 1 button 2 undoes there", "L 3 1 2", kAll, 1, 1, 1, 0},
      {"then, side 1 empty, it goes back", "L 3 1 2 2", kAll, 0, 1, 1, 0},
  };
  for (const TWatchReturnCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMenuRig rig(2, mcBothCpu);
    TQXPSLScene scene(rig.Links(), rig.Services());
    rig.Play(scene, c.Script);
    const TPslSideState side0 = LoadPslSide(rig.Glb, 0);
    const TPslSideState side1 = LoadPslSide(rig.Glb, 1);
    EXPECT_EQ(side0.PlacedCount, c.Placed0);
    EXPECT_EQ(side0.Done, c.Done0);
    EXPECT_EQ(side0.AllPlaced, c.AllPlaced0);
    EXPECT_EQ(side0.Formation, c.Formation0);
    EXPECT_EQ(side1.PlacedCount, c.Placed1);
    EXPECT_EQ(side1.Done, 0);
  }
}

// A seed for RandSeed whose second Random(100) (side 1's computer seed) is `Want`.
uint32_t SeedGivingSide1(int32_t want) {
  for (uint32_t s = 1;; ++s) {
    RandSeed = s;
    Random(100);
    if (Random(100) == want) {
      return s;
    }
  }
}

TEST(PosSelectTest, ComputerSkipsByItsSeed) {
  struct TCase {
    int32_t Seed;
    uint8_t Mode;  // 0: button 3 makes the computer fast; 1: it keeps its pace
    TOrder Side1;
  };
  const TCase cases[] = {
      {1, 0, {0, 2, 4, 6, 1, 3, 5}},   // fast: a skip passes one member and places the next
      {0, 1, {1, 2, 3, 4, 5, 6, 0}},   // seed 0 skips the first, then places three in a row
      {15, 1, {0, 1, 2, 3, 4, 5, 6}},  // 15: never skips among the first four
  };
  for (const TCase& c : cases) {
    TMenuRig rig(c.Mode, mcSide1Cpu);
    const uint32_t seed = SeedGivingSide1(c.Seed);
    RandSeed = seed;
    TQXPSLScene scene(rig.Links(), rig.Services());
    rig.Play(scene, "3");
    ASSERT_TRUE(RunToMatch(rig, scene)) << c.Seed;
    // The developer edition's computer never skips.
    EXPECT_EQ(Order(rig, 1), DevDataMode == 1 ? kIdentity : c.Side1) << "seed " << c.Seed;
  }
}

TEST(PosSelectTest, ComputerActsTwiceACycleAndConfirmsAfterItsLastMember) {
  TMenuRig rig(1, mcSide1Cpu);
  RandSeed = SeedGivingSide1(15);
  TQXPSLScene scene(rig.Links(), rig.Services());
  int32_t placed_at[8] = {};
  for (int32_t f = 1; f <= 140; ++f) {
    rig.Frame(scene);
    const TPslSideState st = LoadPslSide(rig.Glb, 1);
    if (placed_at[st.PlacedCount] == 0) {
      placed_at[st.PlacedCount] = f;
    }
    if (st.Done != 0) {
      EXPECT_EQ(f, 123);  // the seventh at frame 108, confirmed at the next beat
      break;
    }
  }
  EXPECT_EQ(placed_at[1], 15);
  EXPECT_EQ(placed_at[2], 30);
  EXPECT_EQ(placed_at[3], 46);
  EXPECT_EQ(placed_at[7], 108);
}

TEST(PosSelectTest, DiagramClickChangesTheFormationAndPlacesNobody) {
  TMenuRig rig(1, mcBothHuman);
  TQXPSLScene scene(rig.Links(), rig.Services());
  rig.Frame(scene);
  rig.Click(200, 60);  // side 0's half of the court diagram
  rig.Frame(scene);
  TPslSideState st = LoadPslSide(rig.Glb, 0);
  EXPECT_EQ(st.Formation, 0);
  EXPECT_EQ(st.PlacedCount, 0);
  rig.Click(10, 10);  // a click anywhere else places the member under the cursor
  rig.Frame(scene);
  st = LoadPslSide(rig.Glb, 0);
  EXPECT_EQ(st.PlacedCount, 1);
  rig.Click(200, 60, true);  // a right click there: the next formation, no undo
  rig.Frame(scene);
  st = LoadPslSide(rig.Glb, 0);
  EXPECT_EQ(st.Formation, 1);
  EXPECT_EQ(st.PlacedCount, 1);
}

TEST(PosSelectTest, ShotNamesAndNumbersOfTheCursorMember) {
  // Member 0 has shot numbers 5 and 30 (past the shot table) and ball power 12.
  class TAbilityRoster final : public test::TStubRoster {
   public:
    const TQXCharAbility* Ability(int32_t, int32_t, int32_t member) const override {
      return member == 0 ? &Row : nullptr;
    }
    TQXCharAbility Row{};
  };
  TMenuRig rig(1, mcBothHuman);
  TAbilityRoster roster;
  roster.Row.ShotPower = 12;
  roster.Row.Specials[0] = 5;
  roster.Row.Specials[1] = 30;
  TMenuServices services = rig.Services();
  services.Roster = &roster;
  TQXPSLScene scene(rig.Links(), services);
  rig.Frame(scene);
  EXPECT_TRUE(rig.Painter.Has("128,224 v0 s5"));
  EXPECT_TRUE(rig.Painter.Has("200,224 v0 " + Sjis("なし")));  // out of the table: none
  // Ball power 12 on the first rating row as item digits: "1" at 232, "2" at 240.
  const auto& items = roster.Items;
  EXPECT_NE(std::find(items.begin(), items.end(), "8,136@232,96"), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), "16,136@240,96"), items.end());
  // The loading line replaces everything once confirmed.
  rig.Play(scene, "3/3");
  rig.Frame(scene);
  EXPECT_TRUE(rig.Painter.Has(Sjis("よみこみちゅう…")));
}

TEST(PosSelectTest, RegionalEditionSetsTheShotWindowsByLevel) {
  for (const int32_t level : {kLevelEasy, kLevelNormal, kLevelHard}) {
    TMenuRig rig(1, mcBothHuman);
    TQXOptionRec& opt = rig.F.Scene.Options[0];
    opt.ComLevel = level;
    opt.SuprTrig = opt.SuprRng = opt.NiceTrig = opt.NiceRng = 3;
    TQXPSLScene scene(rig.Links(), rig.Services());
    rig.Play(scene, "3/3");
    ASSERT_TRUE(RunToMatch(rig, scene));
    const std::array<int32_t, 4> got = {opt.SuprTrig, opt.SuprRng, opt.NiceTrig, opt.NiceRng};
    std::array<int32_t, 4> want = {3, 3, 3, 3};
    if (RegionalEdition == 1 && level == kLevelEasy) {
      want = {1, 4, 1, 4};
    } else if (RegionalEdition == 1 && level == kLevelNormal) {
      want = {2, 2, 2, 2};
    }
    EXPECT_EQ(got, want) << level;
  }
}

TEST(PslPeerOrderTest, OnlyWholeConsistentOrdersAreApplied) {
  constexpr uint8_t n = kSyncNoSlot;
  struct TCase {
    const char* Name;
    TPslPeerOrder Order;
    bool Ok;
  };
  const TCase cases[] = {
      {"Empty", {0, 1, 0, {n, n, n, n, n, n, n}, {n, n, n, n, n, n, n}}, true},
      {"TwoPlaced", {3, 2, 0, {1, n, n, 0, n, n, n}, {3, 0, n, n, n, n, n}}, true},
      {"Whole", {6, 3, 1, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}}, true},
      {"CursorPastTheList", {7, 1, 0, {n, n, n, n, n, n, n}, {n, n, n, n, n, n, n}}, false},
      {"FormationFour", {0, 4, 0, {n, n, n, n, n, n, n}, {n, n, n, n, n, n, n}}, false},
      {"DoneTwo", {0, 1, 2, {n, n, n, n, n, n, n}, {n, n, n, n, n, n, n}}, false},
      {"SlotSeven", {0, 1, 0, {7, n, n, n, n, n, n}, {n, n, n, n, n, n, n}}, false},
      {"NotInverse", {0, 1, 0, {0, n, n, n, n, n, n}, {1, n, n, n, n, n, n}}, false},
      {"GapInThePlaces", {0, 1, 0, {1, n, n, n, n, n, n}, {n, 0, n, n, n, n, n}}, false},
      {"MemberTwice", {0, 1, 0, {0, n, n, n, n, n, n}, {0, 0, n, n, n, n, n}}, false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(PslPeerOrderInRange(c.Order), c.Ok) << c.Name;
  }
}

TEST(PosSelectTest, HostAppliesAGuestOrderOnlyWhenItIsInRange) {
  for (const bool good : {true, false}) {
    TMenuRig rig(1, mcBothHuman);
    TQXPSLScene scene(rig.Links(), rig.Services());
    rig.Net.Active = true;
    rig.Net.Members = {true, true, false, false};
    rig.Net.Members = {true, true, false, false};
    rig.Glb.Keys.LockStepOn = 1;
    rig.Glb.Keys.InExchange.Start([](int32_t m) { return m <= 1; });
    TSyncRecord rec = ReceivedSyncRecord(rig.Glb, scPosSelect, 1);
    std::fill(rec.begin(), rec.end(), kSyncNoSlot);
    rec[0] = 1;  // side 1
    rec[1] = 2;  // cursor
    rec[2] = good ? 3 : 9;
    rec[3] = 0;
    rec[4] = 0;
    rec[5 + 4] = 0;  // member 4 in slot 0
    rec[12 + 0] = 4;
    rec[kSyncSceneByte] = scPosSelect;
    rec[kSyncCheckByte] = 1;
    rig.Frame(scene);
    const TPslSideState st = LoadPslSide(rig.Glb, 1);
    EXPECT_EQ(st.Formation, good ? 3 : 1) << good;
    EXPECT_EQ(st.PlacedCount, good ? 1 : 0) << good;
    EXPECT_EQ(st.MemberOfSlot[0], good ? 4 : -1) << good;
    // Both of the host's records carry the scene, so a guest applies either.
    EXPECT_EQ(OwnSyncRecord(rig.Glb, scPosSelect, 0)[kSyncSceneByte], scPosSelect);
    EXPECT_EQ(OwnSyncRecord(rig.Glb, scPosSelect, 1)[kSyncSceneByte], scPosSelect);
  }
}

TEST(PosSelectTest, EveryArrivalStartsFreshWithFormationOne) {
  TMenuRig rig(1, mcBothHuman);
  TQXPSLScene scene(rig.Links(), rig.Services());
  rig.Play(scene, "L 1 1");
  scene.Enter();
  for (int side = 0; side < 2; ++side) {
    const TPslSideState st = LoadPslSide(rig.Glb, side);
    EXPECT_EQ(st.Formation, 1);
    EXPECT_EQ(st.PlacedCount, 0);
    EXPECT_EQ(rig.F.Scene.Settings.Formation[side], 1);
    EXPECT_EQ(rig.F.Scene.Settings.MemberOfSlot[side][0], -1);
  }
  EXPECT_EQ(PslFormation(rig.Glb, 0), 1);
}

// A room's members reach the end of the position select at different frames, and another
// member's load-end notice can arrive first. Every member still sets up the match itself: the
// same court and the same random state at kick-off as a member the notice reached late.
TEST(PosSelectTest, AnEarlyLoadEndNoticeLeavesTheCourtAndRandomStateAlone) {
  constexpr uint32_t kSeed = 4242;
  struct TKickOff {
    uint32_t Seed;
    int32_t Court;
  };
  const auto walk = [](bool notice_early) {
    TMenuRig rig(1, mcBothHuman);
    TQXPSLScene scene(rig.Links(), rig.Services());
    RandSeed = kSeed;  // the rig's own set-up may take a seed from the clock
    scene.Enter();
    // A peer's notice, before this member has confirmed anything.
    rig.Glb.Net.NetEvents.SyncStarted = notice_early ? 1 : 0;
    rig.Play(scene, "3/3");
    int32_t frames = 0;
    constexpr int32_t kMaxFrames = 400;
    while (scene.GetNextSceneNo() != scMatch && frames++ < kMaxFrames) {
      if (TakeSessionEvent(rig.Glb.Net.RsvEv) == TReservedEvent::kLoadEnd) {
        rig.Glb.Net.NetEvents.SyncStarted = 1;
      }
      rig.Frame(scene);
    }
    EXPECT_EQ(scene.GetNextSceneNo(), scMatch) << notice_early;
    return TKickOff{RandSeed, rig.F.Scene.Settings.Court};
  };
  const TKickOff late = walk(false);
  const TKickOff early = walk(true);
  EXPECT_EQ(early.Seed, late.Seed);
  EXPECT_EQ(early.Court, late.Court);
}

}  // namespace
}  // namespace qx
