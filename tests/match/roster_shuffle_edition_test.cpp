#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/edition.h"
#include "data/random.h"
#include "match/support/match_fixture.h"

namespace qx::test {
namespace {

class TFaceLog final : public TCharFaceSink {
 public:
  void LoadAllFace(int32_t team, int32_t member, int32_t a, int32_t row_set, int32_t row2,
                   int32_t row1, int32_t row3, int32_t f, int32_t face) override {
    loads.push_back({team, member, a, row_set, row2, row1, row3, f, face});
  }
  void SwapChars(int32_t a, int32_t b) override { swaps.push_back({a, b}); }
  std::vector<std::vector<int32_t>> loads;
  std::vector<std::vector<int32_t>> swaps;
};

// The seed after n numbers drawn from seed (a draw moves the seed alike whatever its range).
uint32_t SeedAfterDraws(uint32_t seed, int n) {
  const uint32_t saved = RandSeed;
  RandSeed = seed;
  for (int i = 0; i < n; ++i) {
    Random(1);
  }
  const uint32_t after = RandSeed;
  RandSeed = saved;
  return after;
}

TEST(RosterShuffle, ShufflesOnlyInTheRegionalEditionAndNeverPastTheTable) {
  TMatchFixture fx;
  TFaceLog faces;
  // The regional shuffle draws 202 numbers however many characters are loaded; the other
  // edition draws none.
  const int draws = RegionalEdition == 1 ? 202 : 0;
  // One loaded character swaps with itself 101 times.
  fx.Block->LoadedCount = 1;
  fx.Block->AbilityTable[0][0].Life = 99;
  RandSeed = 777;
  fx.Block->ShuffleRosters(&faces);
  EXPECT_EQ(RandSeed, SeedAfterDraws(777, draws));
  EXPECT_EQ(fx.Block->CharTable[0][0].Face, 0);
  if constexpr (RegionalEdition == 1) {
    // The ability bytes are taken again from the character record.
    EXPECT_EQ(fx.Block->AbilityTable[0][0].Life, fx.Block->CharTable[0][0].AbilityBytes[0]);
    EXPECT_EQ(faces.swaps.size(), 101u);
  } else {
    EXPECT_EQ(fx.Block->AbilityTable[0][0].Life, 99);
    EXPECT_TRUE(faces.swaps.empty());
  }

  // With no character loaded the draws still happen and nothing changes.
  fx.Block->LoadedCount = 0;
  const TQXCharRec first = fx.Block->CharTable[0][0];
  RandSeed = 4242;
  fx.Block->ShuffleRosters(nullptr);
  EXPECT_EQ(RandSeed, SeedAfterDraws(4242, draws));
  EXPECT_EQ(std::memcmp(&fx.Block->CharTable[0][0], &first, sizeof(first)), 0);

  // A loader that reports more characters than the table holds shuffles inside the table.
  fx.Block->LoadedCount = 170;
  fx.Block->ShuffleRosters(nullptr);
  std::vector<int> seen(kRosterCount, 0);
  for (int t = 0; t < kRosterTeams; ++t) {
    for (int m = 0; m < kRosterMembers; ++m) {
      const uint8_t face = fx.Block->CharTable[t][m].Face;
      ASSERT_LT(face, kRosterCount);
      seen[face] += 1;
    }
  }
  for (const int n : seen) {
    EXPECT_EQ(n, 1);  // a permutation: nothing lost, nothing doubled
  }
}

TEST(RosterShuffle, CharacterTexturesByEdition) {
  TMatchFixture fx;
  TFaceLog faces;
  fx.Block->AssignCharTextures(faces);
  const size_t teams = RegionalEdition == 1 ? 4 : 24;
  ASSERT_EQ(faces.loads.size(), teams * 7);
  const std::vector<int32_t>& first = faces.loads[7 * 1 + 2];  // team 1, member 2
  EXPECT_EQ(first[0], 1);
  EXPECT_EQ(first[1], 2);
  EXPECT_EQ(first[3], RegionalEdition == 1 ? 5 : 1);
  EXPECT_EQ(first[4], fx.Block->CharTable[1][2].ColourRow2);
  EXPECT_EQ(first[5], fx.Block->CharTable[1][2].ColourRow1);
  EXPECT_EQ(first[6], fx.Block->CharTable[1][2].ColourRow3);
  EXPECT_EQ(first[8], fx.Block->CharTable[1][2].Face);
}

}  // namespace
}  // namespace qx::test
