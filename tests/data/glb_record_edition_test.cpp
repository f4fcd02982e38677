// The global state where the edition decides: the player record file and the
// developer watches. Valid under every edition build.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "data/edition.h"
#include "data/glb_record.h"
#include "data/record_file.h"
#include "platform/support/temp_dir.h"
#include "platform/text_codec.h"

namespace {

// Reads a file back as raw bytes, so each test can compare what is on disk byte for byte with what
// it wrote.
std::vector<uint8_t> ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets its own temporary folder, so a record file written by one test is never seen by
// the next.
class RecordEditionTest : public ::testing::Test {
 protected:
  qxtest::TempDir dir_;
  // Declared after dir_ because members are initialised in declaration order, and this path is
  // built from dir_.
  const std::filesystem::path file_ = dir_ / "qxrecord.nk2";
};

// With no file present, the shipped record editions must make a fresh record: a nonzero seed,
// rating 1, and member slot 0 holding a copy of the player's own record. The no-record build must
// leave everything at zero.
TEST_F(RecordEditionTest, FirstStartGivesAFreshRecord) {
  {
    qx::TGlobalVEK glb(file_);
    if constexpr (qx::NoRecordMode == 0) {
      EXPECT_NE(glb.Records.OwnRecord.Seed, 0u);
      EXPECT_EQ(glb.Records.OwnRecord.Rating, 1u);
      EXPECT_EQ(glb.Records.MemberRecords[0].Seed, glb.Records.OwnRecord.Seed);
    } else {
      EXPECT_EQ(glb.Records.OwnRecord.Seed, 0u);
      EXPECT_EQ(glb.Records.OwnRecord.Rating, 0u);
    }
  }
  // The file must exist after the first start only where records are kept.
  EXPECT_EQ(std::filesystem::exists(file_), qx::NoRecordMode == 0);
}

// A record written during one run must come back unchanged on the next start, apart from the
// rating, which is derived.
TEST_F(RecordEditionTest, RecordSurvivesTheNextStart) {
  uint32_t seed = 0;
  {
    qx::TGlobalVEK glb(file_);
    seed = glb.Records.OwnRecord.Seed;
    qx::SetNameText(glb.Records.OwnRecord.Name, "RUNNER");
    glb.Records.OwnRecord.Totals[qx::kTotalMatches] = 12;
    glb.Records.OwnRecord.Totals[qx::kTotalWins] = 12;
    glb.Records.OwnRecord.History[11].Result = 1;
    // Saved as 77 on purpose. On reload it is expected to be recomputed: 12 games with 12 wins
    // hits the cap of 2 x games, which gives 24.
    glb.Records.OwnRecord.Rating = 77;  // not what the totals give
  }
  // A second object on the same path stands for the next start of the game.
  qx::TGlobalVEK next(file_);
  if constexpr (qx::NoRecordMode == 0) {
    EXPECT_EQ(next.Records.OwnRecord.Seed, seed);
    EXPECT_EQ(qx::NameText(next.Records.OwnRecord.Name), "RUNNER");
    EXPECT_EQ(next.Records.OwnRecord.History[11].Result, 1);
    EXPECT_EQ(next.Records.OwnRecord.Totals[qx::kTotalMatches], 12u);
    EXPECT_EQ(next.Records.OwnRecord.Rating, 24u) << "computed again from the totals";
    EXPECT_EQ(next.Records.OwnRecord.Valid, 1u);
  } else {
    EXPECT_EQ(next.Records.OwnRecord.Totals[qx::kTotalMatches], 0u);
  }
}

TEST_F(RecordEditionTest, DamagedFileIsKeptAndAFreshRecordStarts) {
  // Three hundred identical bytes, which the loader is expected to reject as a record file.
  const std::vector<uint8_t> garbage(300, 0xAB);
  {
    std::ofstream out(file_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(garbage.data()), 300);
  }
  {
    qx::TGlobalVEK glb(file_);
    if constexpr (qx::NoRecordMode == 0) {
      EXPECT_NE(glb.Records.OwnRecord.Seed, 0u);
      EXPECT_EQ(glb.Records.OwnRecord.Rating, 1u) << "treated like a missing file";
      EXPECT_EQ(glb.Records.MemberRecords[0].Seed, glb.Records.OwnRecord.Seed);
      // The damaged bytes must already sit in the ".damaged" copy while glb is still alive, before
      // any save can replace the original.
      EXPECT_EQ(ReadAll(file_.string() + ".damaged"), garbage) << "kept before anything is saved";
    }
  }
  if constexpr (qx::NoRecordMode == 0) {
    // The save replaced the damaged file; the copy still holds the old bytes.
    EXPECT_EQ(qx::LoadGameRecordFile(file_).error, qx::TRecordLoadError::kNone);
    EXPECT_EQ(ReadAll(file_.string() + ".damaged"), garbage);
  } else {
    EXPECT_EQ(ReadAll(file_), garbage) << "no record file is touched";
  }
}

// When every backup name is taken, the damaged file cannot be kept aside, so it must stay exactly
// as it is.
TEST_F(RecordEditionTest, DamagedFileThatCannotBeKeptIsNeverSavedOver) {
  const std::vector<uint8_t> garbage(300, 0xCD);
  const auto write = [](const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  };
  write(file_, garbage);
  // Occupies ".damaged" and then ".damaged-2" through ".damaged-99". Each holds its own single
  // byte, so any rename or overwrite would show in the checks at the end.
  write(file_.string() + ".damaged", {1});
  for (int n = 2; n <= 99; ++n) {
    write(file_.string() + ".damaged-" + std::to_string(n), {static_cast<uint8_t>(n)});
  }
  {
    qx::TGlobalVEK glb(file_);
    if constexpr (qx::NoRecordMode == 0) {
      EXPECT_NE(glb.Records.OwnRecord.Seed, 0u);
      EXPECT_EQ(glb.Records.OwnRecord.Rating, 1u) << "the game goes on with a fresh record";
      // SaveRecord must report failure rather than write over the damaged file.
      EXPECT_FALSE(glb.SaveRecord()) << "a match end does not write over it either";
    }
  }
  EXPECT_EQ(ReadAll(file_), garbage);
  EXPECT_EQ(ReadAll(file_.string() + ".damaged-99"), std::vector<uint8_t>{99});
}

TEST_F(RecordEditionTest, StoredRecordNotMarkedValidIsReplaced) {
  // Value-initialised, so Valid stays zero. The test expects such a stored record to be discarded
  // in favour of a fresh one, even though its seed and totals are set.
  qx::TQXGameRecord stored{};
  stored.Seed = 4242;
  stored.Totals[qx::kTotalMatches] = 3;
  ASSERT_TRUE(qx::SaveGameRecordFile(file_, stored).ok());
  qx::TGlobalVEK glb(file_);
  EXPECT_NE(glb.Records.OwnRecord.Seed, 4242u);
  EXPECT_EQ(glb.Records.OwnRecord.Totals[qx::kTotalMatches], 0u);
}

// Watches fill named text slots only in the developer edition; in every other edition all slots
// stay empty.
TEST(WatchEditionTest, WatchesOnlyInTheDeveloperEdition) {
  qx::TGlobalVEK glb(qx::TGlobalVEK::NoFile{});
  glb.WatchInt("x", 5);
  // A second watch under the same name replaces the text in that name's slot ("x = 7" in slot 0)
  // rather than taking a new slot.
  glb.WatchInt("x", 7);
  glb.WatchBool("on", true);
  if constexpr (qx::DevDataMode == 1) {
    EXPECT_EQ(glb.Dev.WatchTexts[0], "x = 7");
    // The watch text is stored in CP932, so it is converted to UTF-8 before it is compared.
    EXPECT_EQ(platform::Cp932ToUtf8(glb.Dev.WatchTexts[1]), "on = ● True");
    EXPECT_EQ(glb.Dev.WatchTexts[2], "");
    // With x and on in slots 0 and 1, the name wi lands in slot i + 2. So w18 takes the last slot,
    // 20, and w19 through w29 find no room.
    for (int i = 0; i < 30; ++i) {
      glb.WatchInt("w" + std::to_string(i), i);
    }
    EXPECT_EQ(glb.Dev.WatchNames[20], "w18") << "names past the 21st slot are dropped";
  } else {
    for (const std::string& text : glb.Dev.WatchTexts) {
      EXPECT_EQ(text, "");
    }
  }
}

}  // namespace
