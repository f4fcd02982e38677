// The developer edition shows the recovery box of a recovering infielder as
// watches; the shipped edition shows nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/edition.h"
#include "data/glb_record.h"
#include "match/auto_action.h"
#include "match/support/match_fixture.h"
#include "platform/text_codec.h"

namespace qx {
namespace {

TEST(AreaWatchTest, RecoveryBoxWatchesOnlyInTheDeveloperEdition) {
  test::TMatchFixture f(2);
  // Set before StartMatch, so the watches this test reads land in glb.
  TGlobalVEK glb(TGlobalVEK::NoFile{});
  f.Env.Glb = &glb;
  f.StartMatch();
  TQXPlayer& p = f.Player(0, 1);
  p.Rec->RecoveryCount = 5;
  p.Rec->RecoveryValue = 3;
  TQXBallRec& b = f.Block->BallRec;
  // Side 1's member 6 holds the ball while side 0's player 1 recovers, with recovery count 5 and
  // value 3.
  b.State = static_cast<uint8_t>(TQXBallState::kHeld);
  b.HolderSide = 1;
  b.HolderMember = 6;
  p.Ctx = {};
  TPlayerThink t(p, *f.Block, f.Env);
  t.ActKeepOrCancel();
  t.ActCrouchReturn();
  // Watch names are compared byte for byte, so the name is converted to CP932 first.
  const std::string name = platform::Utf8ToCp932("屈み戻りKgX:");
  const auto it = std::find(glb.Dev.WatchNames.begin(), glb.Dev.WatchNames.end(), name);
  // if constexpr compiles only the branch for the edition being built.
  if constexpr (DevDataMode == 1) {
    ASSERT_NE(it, glb.Dev.WatchNames.end());
    const size_t i = static_cast<size_t>(it - glb.Dev.WatchNames.begin());
    EXPECT_NE(glb.Dev.WatchTexts[i].find("4800"), std::string::npos) << glb.Dev.WatchTexts[i];
  } else {
    EXPECT_EQ(it, glb.Dev.WatchNames.end());
  }
}

}  // namespace
}  // namespace qx
