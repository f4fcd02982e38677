// The data pack's ranges hold what they promise: a match whose tuning constants
// and rank values all sit at an end of their ranges plays without one overflow
// (the sanitizers watch every frame), and the loaders refuse a pack with a
// value outside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/data_ranges.h"
#include "data/record_field.h"
#include "match/headless_match.h"
#include "match/support/hand_data_pack.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

class DataRangesMatchTest : public ::testing::Test {
 protected:
  void SetUp() override { Dir = test::FreshTempDir("qxranges"); }
  void TearDown() override { fs::remove_all(Dir); }
  fs::path Dir;
};

// Which end of its range each value takes.
enum class TEnd { Low, High, Alternate };

int32_t Pick(TValueRange r, TEnd end, int i) {
  if (end == TEnd::Alternate) {
    return i % 2 == 0 ? r.Lo : r.Hi;
  }
  return end == TEnd::Low ? r.Lo : r.Hi;
}

void PushToEnds(THeadlessMatch& m, TEnd end) {
  int i = 0;
  for (const TConstKey& key : ConstKeys) {
    WriteRecordField(m.Const.Block, key.Offset, key.Flag ? 1 : sizeof(int32_t),
                     Pick(ConstKeyRange(key), end, i++));
  }
  for (int row = 0; row < kRankTableRows; ++row) {
    for (int col = 0; col < kRankTableColumns; ++col) {
      m.Block->RankTable[row].Col[col] = Pick(RankValueRange(row, col), end, i++);
    }
  }
}

TEST_F(DataRangesMatchTest, MatchesAtTheEndsOfEveryRangePlaySafely) {
  test::THandDataPack{}.Write(Dir);
  for (const TEnd end : {TEnd::Low, TEnd::High, TEnd::Alternate}) {
    for (const uint32_t seed : {1u, 2u}) {
      THeadlessMatch m;
      std::string why;
      ASSERT_TRUE(m.Load(Dir, why)) << why;
      PushToEnds(m, end);
      EXPECT_EQ(ConstBlockOutOfRange(m.Const.Block), "");
      m.Start({seed, -1, -1, 4, -1});
      for (int f = 0; f < 1500 && !m.Over(); ++f) {
        m.Step();
      }
    }
  }
}

}  // namespace
}  // namespace qx
