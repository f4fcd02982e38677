// The controller's construction follows the edition: the full edition loads
// every team's body sheet and shows the title character in mode 0, the
// regional one skips the sheets and uses mode 4.
#include <gtest/gtest.h>

#include "app/scene/scene_ctrl.h"
#include "data/edition.h"
#include "data/random.h"
#include "support/scene_probes.h"

namespace qx {
namespace {

using test::SceneCtrlTest;

TEST_F(SceneCtrlTest, BuildsEveryFilledSceneAndStartsOnTheTitle) {
  RandSeed = 12345;
  TSceneCtrl& c = Make();
  ASSERT_TRUE(c.Built());
  EXPECT_EQ(c.CurrentSceneNo(), scTitle);
  for (int n = 0; n < kSceneSlots; ++n) {
    const bool filled = n == 2 || (n >= 11 && n <= 18);
    EXPECT_EQ(c.Scene(n) != nullptr, filled) << n;
  }
  EXPECT_EQ(c.Scene(-1), nullptr);
  EXPECT_EQ(c.Scene(21), nullptr);
  // One random number picks the title's character, and only one.
  uint32_t seed = 12345;
  seed = seed * 134775813u + 1u;
  EXPECT_EQ(RandSeed, seed);
  const int32_t player = static_cast<int32_t>((uint64_t{seed} * 7) >> 32);
  const std::vector<std::string> expected = {
      "CreateObjects",
      "ResetCharTextureSlots",
      "LoadGameData",
      "LoadJawsAndAssign",
      "LoadSingleChar 0 0 " + std::to_string(player) + (RegionalEdition == 0 ? " 0" : " 4"),
      "Create 2",
      "Create 11",
      "Create 12",
      "Create 13",
      "Create 14",
      "Create 15",
      "Create 16",
      "Create 17",
      "Create 18",
      "Start 11"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(world->AllBodies, RegionalEdition == 0 ? 24 : 0);
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(c.GetSceneData().Settings.SlotOfMember[side][i], i);
    }
  }
  EXPECT_EQ(sound.Music, 25);
  EXPECT_EQ(sound.Effects, 50);
  EXPECT_EQ(pan_width, 3);
}

}  // namespace
}  // namespace qx
