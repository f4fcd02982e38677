// The team select, versus card, position select and options fed with random
// room records, as host and as guest: whatever arrives, every side's team,
// formation, order and cursor and every option value stays in its range.
#include <gtest/gtest.h>

#include <random>

#include "app/scene/menu_sync.h"
#include "app/scenes/options/option_scene.h"
#include "app/scenes/pos_select/pos_select_scene.h"
#include "app/scenes/team_select/team_select_scene.h"
#include "app/scenes/versus/versus_scene.h"
#include "support/menu_peer_rig.h"

namespace qx {
namespace {

using test::TMenuRig;

// Bytes that often look right (the scene's number, small values), so the records get past
// the first checks and reach the deeper ones.
void FillReceived(TGlobalVEK& glb, TSceneNo scene, std::mt19937& rng) {
  for (int32_t m = 0; m < kMembers; ++m) {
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

template <typename TScene>
void RunScene(const char* where, TSceneNo scene_no, int32_t own, uint32_t seed) {
  TMenuRig rig(1, mcBothHuman);
  test::SeatInRoom(rig, own, {true, true, true, true});
  std::mt19937 rng(seed);
  TScene scene(rig.Links(), rig.Services());
  for (int frame = 0; frame < 400; ++frame) {
    if (scene.GetNextSceneNo() != scene_no) {
      scene.Enter();  // back again, so every frame runs the scene
    }
    FillReceived(rig.Glb, scene_no, rng);
    const auto [a, b] = test::TokenWords(frame % 7 == 0 ? "R" : (frame % 11 == 0 ? "1" : "."));
    rig.Frame(scene, a, b);
    ASSERT_STREQ(test::BrokenMenuRange(rig, scene_no), "") << where << " frame " << frame;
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
