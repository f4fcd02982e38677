// The data pack as the game plays it: the match's own game-data load takes
// it, and computer matches on it are won by either side.
#include <gtest/gtest.h>

#include <set>

#include "data_pack.h"
#include "match/all_ob_tx.h"
#include "match/game_data_load.h"
#include "match/headless_match.h"
#include "match/shot_rec.h"
#include "tools/support/pack_fixture.h"

namespace qxdata {
namespace {

class PlayedPack : public testing::RepoPackSuite {};

TEST_F(PlayedPack, TheGamesDataLoadTakesEveryTable) {
  qx::THeadlessMatch m;
  const qx::THeadlessLoad loaded = m.Load(Folder());
  ASSERT_TRUE(loaded.ok()) << loaded.reason;
  EXPECT_EQ(m.Block->LoadedCount, qx::kRosterCount);
  EXPECT_EQ(qx::CheckShotTable(m.Block->ShotTable), "");
  for (int t = 0; t < qx::kRosterTeams; ++t) {
    for (int p = 0; p < qx::kRosterMembers; ++p) {
      const auto* rec = reinterpret_cast<const uint8_t*>(&m.Block->CharTable[t][p]);
      EXPECT_TRUE(qx::CharRecordInRange(rec)) << t << "/" << p;
      EXPECT_GT(m.Block->AbilityTable[t][p].Life, 0) << t << "/" << p;
    }
  }
}

TEST_F(PlayedPack, ComputerMatchesAreWonByEitherSide) {
  // Teams drawn from the seed, as qxsim draws them.
  std::set<int> winners;
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    qx::THeadlessMatch m;
    const qx::THeadlessLoad loaded = m.Load(Folder());
    ASSERT_TRUE(loaded.ok()) << loaded.reason;
    m.Start({seed, -1, -1, -1, -1});
    while (!m.Over()) {
      m.Step();
    }
    winners.insert(m.Winner());
  }
  EXPECT_TRUE(winners.count(0) == 1 && winners.count(1) == 1)
      << "one side won every match: the teams are not fair to each other";
}

}  // namespace
}  // namespace qxdata
