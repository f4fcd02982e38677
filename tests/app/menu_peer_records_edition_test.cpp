// The team select, versus card, position select and options fed with random
// room records, as host and as guest: whatever arrives, every side's team,
// formation, order and cursor and every option value stays in its range.
#include <gtest/gtest.h>

#include <random>

#include "app/menu_sync.h"
#include "app/option_scene.h"
#include "app/pos_select_scene.h"
#include "app/team_select_scene.h"
#include "app/versus_scene.h"
#include "support/menu_rig.h"

namespace qx {
namespace {

using test::TMenuRig;

// Bytes that often look right (the scene's number, small values), so the records get past
// the first checks and reach the deeper ones.
void FillReceived(TGlobalVEK& glb, TSceneNo scene, std::mt19937& rng) {
  for (int32_t m = 0; m < kSyncRecords; ++m) {
    TSyncRecord rec = ReceivedSyncRecord(glb, scene, m);
    for (uint8_t& b : rec) {
      const uint32_t r = rng();
      b = static_cast<uint8_t>(r % 4 == 0 ? r >> 8 : (r >> 8) % 9);
    }
    if (rng() % 4 != 0) {
      rec[kSyncSceneByte] = scene;
    }
    if (rng() % 3 == 0) {
      // Now and then a whole order, so applied records take the other paths too.
      for (int i = 0; i < 7; ++i) {
        rec[5 + i] = static_cast<uint8_t>(i);
        rec[12 + i] = static_cast<uint8_t>(i);
      }
    }
  }
}

void ExpectSidesInRange(const TMenuRig& rig, const char* where) {
  for (int side = 0; side < 2; ++side) {
    const TTslSideState t = LoadTslSide(rig.Glb, side);
    const TPslSideState p = LoadPslSide(rig.Glb, side);
    (void)t;
    EXPECT_LT(rig.F.Scene.Settings.Team[side], 24) << where;
    EXPECT_LE(rig.F.Scene.Settings.Formation[side], 3) << where;
    if (std::string_view(where) == "position") {
      ASSERT_LE(p.Formation, 3) << where;
      ASSERT_GE(p.CursorRow, 0) << where;
      ASSERT_LE(p.CursorRow, 6) << where;
      ASSERT_GE(p.PlacedCount, 0) << where;
      ASSERT_LE(p.PlacedCount, 7) << where;
      for (int i = 0; i < 7; ++i) {
        ASSERT_GE(p.MemberOfSlot[i], -1) << where;
        ASSERT_LE(p.MemberOfSlot[i], 6) << where;
        if (p.MemberOfSlot[i] >= 0) {
          ASSERT_EQ(p.SlotOfMember[p.MemberOfSlot[i]], i) << where;
        }
      }
    }
    if (std::string_view(where) == "team") {
      ASSERT_LT(t.Team, 24) << where;
    }
  }
}

template <typename TScene>
void RunScene(const char* where, TSceneNo scene_no, int32_t own, uint32_t seed) {
  TMenuRig rig(1, mcBothHuman);
  rig.Net.Active = true;
  rig.Net.Own = own;
  rig.Net.Host = own == 0;
  rig.Net.Members = {true, true, true, true};
  rig.Glb.LockStepOn = 1;
  rig.Glb.SceneSync[TGlobalVEK::kSideBytesAt + 0] = 1;
  rig.Glb.SceneSync[TGlobalVEK::kSideBytesAt + 1] = 2;
  rig.Glb.SceneSync[TGlobalVEK::kSideBytesAt + 2] = 0;
  rig.Glb.BuildSlotMaps();
  std::mt19937 rng(seed);
  TScene scene(rig.Links(), rig.Services());
  for (int frame = 0; frame < 400; ++frame) {
    if (scene.GetNextSceneNo() != scene_no) {
      scene.Enter();  // back again, so every frame runs the scene
    }
    FillReceived(rig.Glb, scene_no, rng);
    const auto [a, b] = test::TokenWords(frame % 7 == 0 ? "R" : (frame % 11 == 0 ? "1" : "."));
    rig.Frame(scene, a, b);
    ExpectSidesInRange(rig, where);
    TQXOptionRec opt = rig.F.Scene.Opt();
    ASSERT_EQ(ClampOptionRec(opt), 0) << where << " frame " << frame;
  }
}

TEST(MenuPeerRecords, RandomRecordsKeepEverythingInRange) {
  for (const int32_t own : {0, 1, 2}) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      RunScene<TQXTSLScene>("team", scTeamSelect, own, seed);
      RunScene<TQXVSScene>("versus", scVersus, own, seed);
      RunScene<TQXPSLScene>("position", scPosSelect, own, seed);
      RunScene<TQXOptionScene>("options", scOption, own, seed);
    }
  }
}

}  // namespace
}  // namespace qx
