// Option defaults follow the preset edition.
#include <gtest/gtest.h>

#include <cstring>

#include "data/edition.h"
#include "data/scene_data.h"

namespace qx {
namespace {

// A default-built TSceneData starts on side 0 and gives every entry of Options the edition's
// defaults, with Settings all zero.
TEST(SceneDataDefaults, BothRecordsTakeTheEditionsDefaults) {
  const TSceneData data;
  EXPECT_EQ(data.CurrentSide(), 0);
  for (const TQXOptionRec& o : data.Options) {
    EXPECT_EQ(o.ComLevel, kLevelNormal);
    EXPECT_EQ(o.GameTime, 10);
    EXPECT_EQ(o.ShotSpeed, 2);
    EXPECT_EQ(o.Gravity, 2);
    EXPECT_EQ(o.ShotRule, 2);
    EXPECT_EQ(o.UnusedJump[0], 2);
    EXPECT_EQ(o.UnusedSurface, 2);
    EXPECT_EQ(o.UnusedRules120[3], 0);
    // AltPresetMode is a compile-time constant, so each build checks only its own edition's
    // values.
    if constexpr (AltPresetMode != 0) {
      EXPECT_EQ(o.BallTime, 0);
      EXPECT_EQ(o.SuprTrig, 1);
      EXPECT_EQ(o.SuprRng, 4);
      EXPECT_EQ(o.NiceTrig, 1);
      EXPECT_EQ(o.NiceRng, 4);
    } else {
      EXPECT_EQ(o.BallTime, 3);
      EXPECT_EQ(o.SuprTrig, 2);
      EXPECT_EQ(o.SuprRng, 2);
      EXPECT_EQ(o.NiceTrig, 2);
      EXPECT_EQ(o.NiceRng, 2);
    }
    // The defaults are inside the ranges the loader enforces.
    TQXOptionRec copy = o;
    // ClampOptionRec returns how many fields it replaced, so 0 means every default already lies
    // inside its loader range.
    EXPECT_EQ(ClampOptionRec(copy), 0);
  }
  // Compared bytewise, so any nonzero byte anywhere in Settings, padding included, fails the
  // check.
  const TQXSceneSettings zero{};
  EXPECT_EQ(std::memcmp(&data.Settings, &zero, sizeof zero), 0);
}

TEST(SceneDataDefaults, PartialResetsTouchOnlyTheirWords) {
  TSceneData data;
  data.SelectSide(1);
  data.Opt().ComLevel = kLevelVeryHard;
  data.Opt().GameTime = 1;
  data.Opt().Gravity = 0;
  // DefaultRules resets GameTime but leaves Gravity and ComLevel. DefaultLevels then resets
  // Gravity. Both act only on the record of the selected side, side 1.
  data.DefaultRules();
  EXPECT_EQ(data.Opt().GameTime, 10);
  EXPECT_EQ(data.Opt().Gravity, 0);
  EXPECT_EQ(data.Opt().ComLevel, kLevelVeryHard);
  data.DefaultLevels();
  EXPECT_EQ(data.Opt().Gravity, 2);
  EXPECT_FALSE(data.IsOneTeamMode());
  // IsOneTeamMode reads only Settings.Mode, so setting it to mmOneTeam switches the answer without
  // any other call.
  data.Settings.Mode = mmOneTeam;
  EXPECT_TRUE(data.IsOneTeamMode());
}

}  // namespace
}  // namespace qx
