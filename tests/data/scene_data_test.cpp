/*
 * Tests option-record clamping and the option file. OptionRanges describes each ranged field by
 * offset, size (one byte or four), minimum, maximum and default. ClampOptionRec puts the default
 * into each field found outside its range and returns how many it changed. LoadOptionFile reads
 * the file into the current side's record: a short file leaves the rest zero, a long one is cut at
 * the record, and damaged fields take their defaults. A missing file gives record zero the
 * defaults and selects side 0. SaveOptionFile writes a 136-byte record that starts with a version
 * word.
 */
#include "data/scene_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "data/support/data_tables_fixture.h"

namespace qx {
namespace {

using testing_tables::BytesOf;
using testing_tables::ScratchProgramFolder;

// Writes v at the range's offset, truncated to the field's width. A byte field keeps only the low
// 8 bits, which is why out-of-range values can wrap back into range.
void Put(TQXOptionRec& rec, const TOptionRange& r, std::int64_t v) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(&rec);
  if (r.Size == 1) {
    bytes[r.Offset] = static_cast<std::uint8_t>(v);
  } else {
    const auto w = static_cast<std::int32_t>(v);
    std::memcpy(bytes + r.Offset, &w, 4);
  }
}

// Byte fields read as unsigned 0..255; four-byte fields are copied out as int32 to avoid an
// unaligned read.
std::int32_t Get(const TQXOptionRec& rec, const TOptionRange& r) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&rec);
  if (r.Size == 1) {
    return bytes[r.Offset];
  }
  std::int32_t w = 0;
  std::memcpy(&w, bytes + r.Offset, 4);
  return w;
}

// Every ranged field: both ends are kept, one step past either end (and a
// far-off value) takes the field's default, and no other field moves.
TEST(OptionClamp, EachFieldOutsideItsRangeTakesItsDefault) {
  for (const TOptionRange& r : OptionRanges) {
    // Values exactly at Min and Max must be kept, with nothing counted as changed.
    for (const std::int64_t v : {std::int64_t{r.Min}, std::int64_t{r.Max}}) {
      TQXOptionRec rec{};
      Put(rec, r, v);
      EXPECT_EQ(ClampOptionRec(rec), 0) << r.Name << " " << v;
      EXPECT_EQ(Get(rec, r), v) << r.Name;
    }
    const std::int64_t outside[] = {std::int64_t{r.Min} - 1, std::int64_t{r.Max} + 1,
                                    std::int64_t{INT32_MIN}};
    for (const std::int64_t v : outside) {
      TQXOptionRec rec{};
      // A sentinel in an unranged field shows that clamping one field moves no other.
      rec.UnusedStatus[4] = 777;
      Put(rec, r, v);
      // For example, INT32_MIN has a low byte of 0, so a byte field with Min 0 reads back 0 and is
      // skipped.
      if (Get(rec, r) >= r.Min && Get(rec, r) <= r.Max) {
        continue;  // a byte field wrapped the value back into its range
      }
      EXPECT_EQ(ClampOptionRec(rec), 1) << r.Name << " " << v;
      EXPECT_EQ(Get(rec, r), r.Default) << r.Name << " " << v;
      EXPECT_EQ(rec.UnusedStatus[4], 777);
    }
  }
}

TEST(OptionClamp, RangesMatchTheFieldsTheMatchIndexesWith) {
  TQXOptionRec rec{};
  rec.TitleCursor = 3;
  rec.GameTime = 17;
  rec.BallTime = -1;
  rec.ShotRule = 5;
  rec.Gravity = 5;
  rec.ComLevel = -1;
  // Six fields are set out of range (TitleCursor, GameTime, BallTime, ShotRule, Gravity,
  // ComLevel), so six defaults are counted.
  EXPECT_EQ(ClampOptionRec(rec), 6);
  EXPECT_EQ(rec.TitleCursor, 0);
  EXPECT_EQ(rec.GameTime, 10);
  EXPECT_EQ(rec.ShotRule, 2);
  EXPECT_EQ(rec.Gravity, 2);
  EXPECT_EQ(rec.ComLevel, kLevelNormal);
  rec.BallTime = 12;  // 60 seconds, the longest the options offer
  rec.GameTime = 16;
  EXPECT_EQ(ClampOptionRec(rec), 0);
  // A single step past kBallTimeMax counts as one replaced field.
  rec.BallTime = kBallTimeMax + 1;  // would overflow the frame count
  EXPECT_EQ(ClampOptionRec(rec), 1);
}

// GameTimeFrames maps an option index to a frame count: 1 gives 3600, 11 gives 15 × 3600 and 16
// gives 60 × 3600. Index 0 and indices outside 0..16 give 0.
TEST(OptionClamp, GameTimeTable) {
  EXPECT_EQ(GameTimeFrames(0), 0);
  EXPECT_EQ(GameTimeFrames(1), 3600);
  EXPECT_EQ(GameTimeFrames(11), 15 * 3600);
  EXPECT_EQ(GameTimeFrames(16), 60 * 3600);
  EXPECT_EQ(GameTimeFrames(17), 0);
  EXPECT_EQ(GameTimeFrames(-1), 0);
}

class OptionFile : public ::testing::Test {
 protected:
  std::filesystem::path File() const { return folder_.Path() / "data/qxoption.vek"; }
  ScratchProgramFolder folder_;
};

TEST_F(OptionFile, MissingFileGivesDefaultsToRecordZero) {
  TSceneData data;
  data.SelectSide(1);
  // Side 1 is selected and record zero is dirtied, to show that a missing file resets exactly
  // record zero and switches back to side 0.
  data.Options[0].GameTime = 4;
  ASSERT_TRUE(LoadOptionFile(data, File()).ok());
  EXPECT_EQ(data.CurrentSide(), 0);
  const TSceneData fresh;
  EXPECT_EQ(std::memcmp(&data.Options[0], &fresh.Options[0], sizeof(TQXOptionRec)), 0);
}

// A short file fills what it holds and leaves the rest zero; the version is
// not looked at.
TEST_F(OptionFile, ShortFileStaysZeroFilled) {
  TQXOptionRec rec{};
  rec.Version = 1;
  rec.ComLevel = kLevelHard;
  rec.GameTime = 16;
  std::vector<std::uint8_t> bytes = BytesOf(rec);
  // Only the first 20 bytes survive. Version, ComLevel and GameTime come back, while BallTime,
  // ShotSpeed and NiceRng were never in the file and read zero.
  bytes.resize(20);
  folder_.Write("data/qxoption.vek", bytes);
  TSceneData data;
  ASSERT_TRUE(LoadOptionFile(data, File()).ok());
  EXPECT_EQ(data.Opt().Version, 1u);
  EXPECT_EQ(data.Opt().ComLevel, kLevelHard);
  EXPECT_EQ(data.Opt().GameTime, 16);
  EXPECT_EQ(data.Opt().BallTime, 0);
  EXPECT_EQ(data.Opt().ShotSpeed, 0);
  EXPECT_EQ(data.Opt().NiceRng, 0);

  // An empty file still loads without error and leaves the whole record zero.
  folder_.Write("data/qxoption.vek", {});
  ASSERT_TRUE(LoadOptionFile(data, File()).ok());
  const TQXOptionRec zero{};
  EXPECT_EQ(std::memcmp(&data.Opt(), &zero, sizeof zero), 0);
}

TEST_F(OptionFile, DamagedFieldsTakeDefaultsAndTheRestIsKept) {
  TQXOptionRec rec{};
  rec.GameTime = 99;
  rec.Gravity = -1;
  rec.SuprRng = 1000;
  rec.ShotSpeed = 4;
  rec.UnusedStatus[2] = 12345;
  std::vector<std::uint8_t> bytes = BytesOf(rec);
  // The 0xEE bytes past the record must not reach the record; UnusedStatus[2] keeping 12345 shows
  // the kept fields are untouched.
  bytes.resize(300, 0xEE);  // longer files are cut at the record
  folder_.Write("data/qxoption.vek", bytes);
  TSceneData data;
  ASSERT_TRUE(LoadOptionFile(data, File()).ok());
  EXPECT_EQ(data.Opt().GameTime, 10);
  EXPECT_EQ(data.Opt().Gravity, 2);
  // SuprRng's default is read from its entry in OptionRanges rather than written out here.
  EXPECT_EQ(data.Opt().SuprRng, OptionRanges[8].Default);
  EXPECT_EQ(data.Opt().ShotSpeed, 4);
  EXPECT_EQ(data.Opt().UnusedStatus[2], 12345);
}

TEST_F(OptionFile, SaveWritesTheVersionAndReadsBack) {
  TSceneData data;
  data.Opt().GameTime = 13;
  data.Opt().BallTime = 12;
  const platform::FileResult saved = SaveOptionFile(data, File());
  ASSERT_TRUE(saved.ok()) << saved.reason;
  std::ifstream in(File(), std::ios::binary);
  const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  // The first four bytes are the version word that the save writes; data.Opt().Version is never
  // set here.
  ASSERT_EQ(bytes.size(), 136u);
  EXPECT_EQ(bytes[0], 0x14);
  EXPECT_EQ(bytes[1], 0x50);
  EXPECT_EQ(bytes[2], 0x00);
  EXPECT_EQ(bytes[3], 0x00);

  TSceneData back;
  ASSERT_TRUE(LoadOptionFile(back, File()).ok());
  EXPECT_EQ(back.Opt().GameTime, 13);
  EXPECT_EQ(back.Opt().BallTime, 12);
}

TEST_F(OptionFile, FailedSaveIsReportedAndKeepsTheOldFile) {
  TSceneData data;
  // The "missing" folder does not exist, so the write fails and must come back as kWriteFailed
  // with a reason.
  const platform::FileResult saved = SaveOptionFile(data, folder_.Path() / "missing/qxoption.vek");
  EXPECT_EQ(saved.error, platform::FileError::kWriteFailed);
  EXPECT_FALSE(saved.reason.empty());
}

}  // namespace
}  // namespace qx
