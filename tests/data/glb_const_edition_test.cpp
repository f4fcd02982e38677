// The constant table's loads: from the data archive in the shipped editions,
// through the ini file in the developer edition.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "data/edition.h"
#include "data/glb_const.h"
#include "data/support/data_tables_fixture.h"

namespace qx {
namespace {

using testing_tables::BytesOf;
using testing_tables::ScratchProgramFolder;
using testing_tables::WriteQxData;

// Compares byte for byte, so both blocks must be fully initialised, as DefaultConstBlock or
// value-initialisation gives them.
bool SameBlock(const TQXConstBlock& a, const TQXConstBlock& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fixture for the shipped editions, which read the data archive; a developer build skips it at
// SetUp, and `if constexpr` keeps it compiling in both.
class ArchiveLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    if constexpr (DevDataMode != 0) {
      GTEST_SKIP() << "the developer edition reads the ini file instead";
    }
  }
  // A fresh scratch program folder for each test, where WriteQxData builds the archive.
  ScratchProgramFolder folder_;
};

// The plain constructor loads variant 0, so Block starts at the defaults with an empty reason;
// LoadSaveConst(true, 1) then reads the second member, and GRV = 99 shows which member was read.
TEST_F(ArchiveLoad, ReadsTheVariantsMember) {
  TQXConstBlock second = DefaultConstBlock();
  second.QXJP.GRV = 99;
  WriteQxData(folder_,
              {{"qxini.vek", BytesOf(DefaultConstBlock())}, {"qxini2.vek", BytesOf(second)}});
  TGlbConst table;
  EXPECT_EQ(table.LastLoad().reason, "");
  EXPECT_TRUE(SameBlock(table.Block, DefaultConstBlock()));

  ASSERT_TRUE(table.LoadSaveConst(true, 1).ok()) << table.LastLoad().reason;
  EXPECT_EQ(table.Variant, 1);
  EXPECT_EQ(table.Block.QXJP.GRV, 99);
}

TEST_F(ArchiveLoad, StoredWithoutCompressionReadsTheSame) {
  // The third argument false stores the members uncompressed; the NoLoad constructor skips the
  // constructor's own load, so only this explicit call reads the archive.
  WriteQxData(folder_, {{"qxini.vek", BytesOf(DefaultConstBlock())}}, false);
  TGlbConst table(TGlbConst::NoLoad{});
  ASSERT_TRUE(table.LoadSaveConst(true, 0).ok()) << table.LastLoad().reason;
  EXPECT_TRUE(SameBlock(table.Block, DefaultConstBlock()));
}

// A short member fills what it holds; the rest reads zero, flags off.
TEST_F(ArchiveLoad, ShortMemberLeavesTheTailZero) {
  TQXConstBlock full = DefaultConstBlock();
  full.QXDBG.KESO_F = 1;
  std::vector<std::uint8_t> bytes = BytesOf(full);
  // Cutting to 900 bytes keeps the field that ends at byte 899 whole and drops every later one,
  // the flags included.
  bytes.resize(900);
  WriteQxData(folder_, {{"qxini.vek", bytes}});
  TGlbConst table(TGlbConst::NoLoad{});
  ASSERT_TRUE(table.LoadSaveConst(true, 0).ok()) << table.LastLoad().reason;
  EXPECT_EQ(table.Block.QXLAYOUT_1.HPBAR_BY, 8);  // bytes 896..899, inside
  EXPECT_EQ(table.Block.QXLAYOUT_1.TAIDIFX, 0);   // bytes 900..903, cut
  EXPECT_EQ(table.Block.QXDBG.KESO_F, 0);         // byte 924, cut
  EXPECT_EQ(table.Block.QXDBG.KESOTIME, 0);
  EXPECT_EQ(table.Block.QXCPU.ACTWAITG, 0);
}

// Each refusal keeps the block that was loaded before and names the cause.
TEST_F(ArchiveLoad, RefusalsKeepTheOldBlock) {
  TQXConstBlock zero_gravity = DefaultConstBlock();
  zero_gravity.QXJP.GRVS = 0;
  TQXConstBlock zero_interval = DefaultConstBlock();
  zero_interval.QXNAIYA.DSACCITV = 0;
  struct Case {
    const char* what;
    testing_tables::Members members;
    std::string tag;
    std::uint8_t v1;
    std::string error;
  };
  // A missing member or bad member content names the member; a wrong archive tag or version names
  // the archive. Zero gravity and a zero interval fail because both are divisors that
  // DivisorsPositive requires to be positive, and an empty member fails the same way.
  const Case cases[] = {
      {"member missing", {{"other.vek", {1, 2, 3}}}, "QXDT", 5, "File Not Found : qxini.vek"},
      {"zero gravity",
       {{"qxini.vek", BytesOf(zero_gravity)}},
       "QXDT",
       5,
       "File Ver Err : qxini.vek"},
      {"zero interval",
       {{"qxini.vek", BytesOf(zero_interval)}},
       "QXDT",
       5,
       "File Ver Err : qxini.vek"},
      {"empty member", {{"qxini.vek", {}}}, "QXDT", 5, "File Ver Err : qxini.vek"},
      {"wrong tag",
       {{"qxini.vek", BytesOf(DefaultConstBlock())}},
       "PAL",
       5,
       "File Ver Err : data\\QXData.nk2"},
      {"wrong version",
       {{"qxini.vek", BytesOf(DefaultConstBlock())}},
       "QXDT",
       4,
       "File Ver Err : data\\QXData.nk2"},
  };
  for (const Case& c : cases) {
    TGlbConst table(TGlbConst::NoLoad{});
    // A sentinel that must still read 1234 after each refusal, showing the refused data never
    // replaced the block.
    table.Block.QXJP.BY = 1234;  // stands for an earlier load
    WriteQxData(folder_, c.members, true, c.tag, c.v1);
    const GameDataResult loaded = table.LoadSaveConst(true, 0);
    EXPECT_FALSE(loaded.ok()) << c.what;
    EXPECT_EQ(loaded.reason, c.error) << c.what;
    EXPECT_EQ(table.LastLoad().reason, c.error) << c.what;
    EXPECT_EQ(table.Block.QXJP.BY, 1234) << c.what;
  }
}

// With no archive at all, construction still finishes: it records kFileNotFound and leaves Block
// zeroed, not at the defaults.
TEST_F(ArchiveLoad, MissingArchiveIsReportedButCreationGoesOn) {
  TGlbConst table;
  EXPECT_EQ(table.LastLoad().error, GameDataError::kFileNotFound);
  EXPECT_EQ(table.LastLoad().reason, "File Not Found : data\\QXData.nk2");
  EXPECT_TRUE(SameBlock(table.Block, TQXConstBlock{}));
}

TEST_F(ArchiveLoad, DamagedArchiveIsRefused) {
  WriteQxData(folder_, {{"qxini.vek", BytesOf(DefaultConstBlock())}});
  std::vector<std::uint8_t> bytes;
  {
    std::ifstream in(folder_.Path() / "data/QXData.nk2", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Flipping one bit of the last archive byte is enough for a refusal, reported against the
  // archive rather than the member.
  bytes[bytes.size() - 1] ^= 0x40;
  folder_.Write("data/QXData.nk2", bytes);
  TGlbConst table(TGlbConst::NoLoad{});
  EXPECT_FALSE(table.LoadSaveConst(true, 0).ok());
  EXPECT_EQ(table.LastLoad().reason, "File Ver Err : data\\QXData.nk2");
}

class IniExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    if constexpr (DevDataMode == 0) {
      GTEST_SKIP() << "only the developer edition keeps the constants in an ini file";
    }
  }
  ScratchProgramFolder folder_;
};

// Keys absent from the file keep their defaults; BY=0x10 shows hex is accepted as 16, and the
// unreadable JPRATIO=abc leaves its default in place.
TEST_F(IniExchange, MissingKeysTakeTheirDefaults) {
  const std::string text =
      "[QXJP]\r\nGRV=20\r\nBY=0x10\r\n[QXDBG]\r\nKESO_F=5\r\n[QXCPU]\r\nJPRATIO=abc\r\n";
  folder_.Write("data/dbg/qx.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
  TGlbConst table(TGlbConst::NoLoad{});
  ASSERT_TRUE(table.LoadSaveConst(true, 0).ok()) << table.LastLoad().reason;
  TQXConstBlock expected = DefaultConstBlock();
  expected.QXJP.GRV = 20;
  expected.QXJP.BY = 16;
  expected.QXDBG.KESO_F = 1;  // any non-zero value switches a flag on
  EXPECT_TRUE(SameBlock(table.Block, expected));
}

// POSITV=0 fails the divisor check; the reason names the ini path with backslashes, and Block
// keeps the default 60 it was given first.
TEST_F(IniExchange, NonPositiveDivisorIsRefused) {
  const std::string text = "[QXNAIYA]\r\nPOSITV=0\r\n";
  folder_.Write("data/dbg/qx2.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
  TGlbConst table(TGlbConst::NoLoad{});
  table.Block = DefaultConstBlock();
  EXPECT_FALSE(table.LoadSaveConst(true, 1).ok());
  EXPECT_EQ(table.LastLoad().reason, "File Ver Err : data\\dbg\\qx2.ini");
  EXPECT_EQ(table.Block.QXNAIYA.POSITV, 60);
}

// A save writes every key with its description, the section comments land
// before their headers even on a fresh file, and the raw block is dumped.
TEST_F(IniExchange, SaveWritesCommentedIniAndRawBlock) {
  {
    // With no ini file the load succeeds at the defaults; the change made here is written out when
    // the table is destroyed at the closing brace.
    TGlbConst table;  // no ini yet: every key at its default
    EXPECT_EQ(table.LastLoad().reason, "");
    table.Block.QXCPU.ACTWAIT = 77;
  }  // destruction saves
  // The saved ini uses CRLF line ends, and each section's comment line comes before its header.
  const std::string ini = ReadText(folder_.Path() / "data/dbg/qx.ini");
  EXPECT_NE(ini.find(";\x81\x9f jumping \x81\x9f\r\n[QXJP]\r\n\r\n;jump gravity, very weak gravity"
                     "\r\nGRVWW=16\r\n"),
            std::string::npos)
      << ini;
  EXPECT_NE(ini.find("[QXDBG]\r\n"), std::string::npos);
  EXPECT_NE(ini.find("\r\nACTWAIT=77\r\n"), std::string::npos);
  EXPECT_NE(ini.find("\r\nKESO_F=0\r\n"), std::string::npos);

  // Beside the ini, the raw block is dumped at exactly its in-memory size, so it can be copied
  // back with memcpy.
  const std::string dump = ReadText(folder_.Path() / "qxini.vek");
  ASSERT_EQ(dump.size(), sizeof(TQXConstBlock));
  TQXConstBlock saved{};
  std::memcpy(&saved, dump.data(), sizeof saved);
  EXPECT_EQ(saved.QXCPU.ACTWAIT, 77);

  // A new table loads the ini just saved, so the changed value survives the round trip.
  TGlbConst again;  // reads back what was saved
  EXPECT_EQ(again.Block.QXCPU.ACTWAIT, 77);
}

}  // namespace
}  // namespace qx
