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
  void LoadAllFace(int32_t team, int32_t member, int32_t a, int32_t rowSet, int32_t row2,
                   int32_t row1, int32_t row3, int32_t f, int32_t face) override {
    loads.push_back({team, member, a, rowSet, row2, row1, row3, f, face});
  }
  void SwapChars(int32_t a, int32_t b) override { swaps.push_back({a, b}); }
  std::vector<std::vector<int32_t>> loads;
  std::vector<std::vector<int32_t>> swaps;
};

TEST(RosterShuffle, ShufflesOnlyInTheRegionalEditionAndNeverPastTheTable) {
  TMatchFixture fx;
  TFaceLog faces;
  // One loaded character swaps with itself 101 times, and still draws 202 numbers.
  fx.Block->LoadedCount = 1;
  fx.Block->AbilityTable[0][0].Life = 99;
  RandSeed = 777;
  fx.Block->ShuffleRosters(&faces);
  uint32_t expected = 777;
  if constexpr (RegionalEdition == 1) {
    RandSeed = 777;
    for (int i = 0; i < 202; ++i) {
      Random(1);
    }
    expected = RandSeed;
    RandSeed = 777;
    fx.Block->ShuffleRosters(&faces);
  }
  EXPECT_EQ(RandSeed, expected);
  EXPECT_EQ(fx.Block->CharTable[0][0].Face, 0);
  if constexpr (RegionalEdition == 1) {
    // The ability bytes are taken again from the character record.
    EXPECT_EQ(fx.Block->AbilityTable[0][0].Life, fx.Block->CharTable[0][0].AbilityBytes[0]);
    EXPECT_EQ(faces.swaps.size(), 202u);
  } else {
    EXPECT_EQ(fx.Block->AbilityTable[0][0].Life, 99);
    EXPECT_TRUE(faces.swaps.empty());
  }

  // With no character loaded the shuffle still draws its 202 numbers and changes nothing.
  fx.Block->LoadedCount = 0;
  const TQXCharRec first = fx.Block->CharTable[0][0];
  RandSeed = 4242;
  fx.Block->ShuffleRosters(nullptr);
  uint32_t afterNone = 4242;
  if constexpr (RegionalEdition == 1) {
    RandSeed = 4242;
    for (int i = 0; i < 202; ++i) {
      Random(0);
    }
    afterNone = RandSeed;
    RandSeed = 4242;
    fx.Block->ShuffleRosters(nullptr);
  }
  EXPECT_EQ(RandSeed, afterNone);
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
