// The data pack's ranges hold what they promise: a match whose tuning constants
// and rank values all sit at an end of their ranges plays without one overflow
// (the sanitizers watch every frame), and the loaders refuse a pack with a
// value outside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/data_ranges.h"
#include "data/edition.h"
#include "data/glb_const.h"
#include "data/record_field.h"
#include "match/game_data_load.h"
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
enum class TEnd { kLow, kHigh, kAlternate };

int32_t Pick(TValueRange r, TEnd end, int i) {
  if (end == TEnd::kAlternate) {
    return i % 2 == 0 ? r.Lo : r.Hi;
  }
  return end == TEnd::kLow ? r.Lo : r.Hi;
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
  for (const TEnd end : {TEnd::kLow, TEnd::kHigh, TEnd::kAlternate}) {
    for (const uint32_t seed : {1u, 2u}) {
      THeadlessMatch m;
      const THeadlessLoad loaded = m.Load(Dir);
      ASSERT_TRUE(loaded.ok()) << loaded.reason;
      PushToEnds(m, end);
      EXPECT_EQ(CheckConstRanges(m.Const.Block).reason, "");
      m.Start({seed, -1, -1, 4, -1});
      for (int f = 0; f < 1500 && !m.Over(); ++f) {
        m.Step();
      }
    }
  }
}

// A pack with one value just outside its range is refused with the loader's own text.
TEST_F(DataRangesMatchTest, PacksWithAValueOutsideItsRangeAreRefused) {
  struct TCase {
    bool Constant;  // else a rank value
    std::string Why;
  };
  // The developer edition reads the constants from their ini file instead of the archive.
  const std::string const_file = DevDataMode == 1 ? ConstIniName(0) : ConstMemberName(0);
  for (const TCase& c :
       {TCase{true, "File Ver Err : " + const_file}, TCase{false, "QXRankDataLoad NG"}}) {
    test::THandDataPack pack;
    pack.ConstantOutOfRange = c.Constant;
    pack.RankOutOfRange = !c.Constant;
    pack.Write(Dir);
    THeadlessMatch m;
    const THeadlessLoad loaded = m.Load(Dir);
    EXPECT_EQ(loaded.error, THeadlessLoadError::kGameDataRefused);
    EXPECT_EQ(loaded.reason, c.Why);
    if (!c.Constant) {
      m.Glb.SetError("");
      TGameDataLoader loader(m.Const, m.Grp, *m.Block, m.Scene, m.Glb);
      loader.GameFolder = Dir;
      EXPECT_FALSE(loader.QXRankDataLoad());
      EXPECT_EQ(m.Glb.ErrMsg(), "File Ver Err : QXRankDataLoad");
    }
  }
}

TEST(DataRanges, EveryConstantAndRankValueHasItsRange) {
  EXPECT_EQ(CheckConstRanges(DefaultConstBlock()).reason, "");
  for (const TConstKey& key : ConstKeys) {
    const TValueRange r = ConstKeyRange(key);
    EXPECT_LE(r.Lo, key.Default) << key.Name;
    EXPECT_GE(r.Hi, key.Default) << key.Name;
    if (key.Flag) {
      continue;  // one byte: a flag holds 0 or 1 whatever is stored
    }
    for (const int64_t outside : {int64_t{r.Lo} - 1, int64_t{r.Hi} + 1}) {
      TQXConstBlock k = DefaultConstBlock();
      WriteRecordField(k, key.Offset, sizeof(int32_t), static_cast<int32_t>(outside));
      EXPECT_NE(CheckConstRanges(k).reason.find(key.Name), std::string::npos) << key.Name;
    }
  }
  std::vector<uint8_t> table(kRankTableRows * kRankTableColumns * 4, 0);
  EXPECT_EQ(CheckRankTable(table).error, TRangeError::kOutOfRange)
      << "the dash divides by column 20";
  for (int row = 0; row < kRankTableRows; ++row) {
    const int32_t one = 1;
    std::memcpy(table.data() + (row * kRankTableColumns + kRankDivisorColumn) * 4, &one, 4);
  }
  EXPECT_TRUE(CheckRankTable(table).ok());
  const int32_t big = kDataValueLimit + 1;
  std::memcpy(table.data() + (8 * kRankTableColumns + 98) * 4, &big, 4);
  EXPECT_EQ(CheckRankTable(table).reason, "rank row 8 column 98 10001 outside -10000..10000");
}

}  // namespace
}  // namespace qx
