// The cell and motion tables' load: from the data archive in the shipped
// editions, from the loose dumps in the developer edition.
#include <gtest/gtest.h>

#include <cstring>

#include "data/edition.h"
#include "data/grp_data.h"
#include "data/support/data_tables_fixture.h"

namespace qx {
namespace {

using testing_tables::ScratchProgramFolder;
using testing_tables::WriteQxData;

// A full-size cell member whose first byte becomes cell 0's FacePose.
std::vector<std::uint8_t> Cells(std::uint8_t face_pose) {
  std::vector<std::uint8_t> bytes(TGrpData::kCellMemberBytes, 0);
  bytes[0] = face_pose;
  return bytes;
}

// A full-size motion member with the 16-bit value at offset 32 read as the cell index of motion 0,
// frame 0. It is copied in the host's byte order.
std::vector<std::uint8_t> Motions(std::uint16_t first_cell) {
  std::vector<std::uint8_t> bytes(TGrpData::kMotionMemberBytes, 0);
  std::memcpy(&bytes[32], &first_cell, 2);
  return bytes;
}

class GrpDataArchive : public ::testing::Test {
 protected:
  // GTEST_SKIP in SetUp skips the test body as well, so these tests run only in editions that read
  // the archive.
  void SetUp() override {
    if constexpr (DevDataMode != 0) {
      GTEST_SKIP() << "the developer edition reads loose files";
    }
  }
  ScratchProgramFolder folder_;
};

TEST_F(GrpDataArchive, LoadsBothMembers) {
  WriteQxData(folder_, {{"QXBMPData.vek", Cells(8)}, {"QXMotionData.vek", Motions(300)}});
  TGrpData g;
  ASSERT_TRUE(g.LoadDt().ok());
  EXPECT_EQ(g.Cell(0).FacePose, 8);
  EXPECT_EQ(g.Frame(0, 0).CellIndex, 300);
}

TEST_F(GrpDataArchive, FailuresNameTheCauseAndKeepTheTables) {
  struct Case {
    const char* what;
    bool write_archive;
    testing_tables::Members members;
    std::string error;
  };
  // A motion pointing at cell 512 must be refused as a version error. A missing archive is named
  // by its path, and a missing member by its member name.
  const Case cases[] = {
      {"no archive", false, {}, "File Not Found : data\\QXData.nk2"},
      {"no cells", true, {{"QXMotionData.vek", Motions(1)}}, "File Not Found : QXBMPData.vek"},
      {"no motions", true, {{"QXBMPData.vek", Cells(1)}}, "File Not Found : QXMotionData.vek"},
      {"cell past the table",
       true,
       {{"QXBMPData.vek", Cells(1)}, {"QXMotionData.vek", Motions(512)}},
       "File Ver Err : QXMotionData.vek"},
  };
  for (const Case& c : cases) {
    // The archive is removed before each row so a file written for the previous row cannot satisfy
    // the "no archive" case.
    std::filesystem::remove(folder_.Path() / "data/QXData.nk2");
    if (c.write_archive) {
      WriteQxData(folder_, c.members);
    }
    TGrpData g;
    // A marker value: a failed load must leave it in place, which shows the tables are not partly
    // overwritten.
    g.Cells[0].FacePose = 5;
    const GameDataResult loaded = g.LoadDt();
    EXPECT_FALSE(loaded.ok()) << c.what;
    EXPECT_EQ(loaded.reason, c.error) << c.what;
    EXPECT_EQ(g.Cell(0).FacePose, 5) << c.what;
  }
}

class GrpDataLoose : public ::testing::Test {
 protected:
  void SetUp() override {
    if constexpr (DevDataMode == 0) {
      GTEST_SKIP() << "only the developer edition reads loose files";
    }
  }
  ScratchProgramFolder folder_;
};

TEST_F(GrpDataLoose, ReadsWhatExistsAndKeepsTheRest) {
  TGrpData g;
  g.Cells[0].FacePose = 5;
  g.Motion.Motions[0].Frames[0].CellIndex = 9;
  // With no loose files, the load succeeds and changes nothing. Each file present afterwards
  // replaces only its own table.
  ASSERT_TRUE(g.LoadDt().ok());  // no files: nothing changes
  EXPECT_EQ(g.Cell(0).FacePose, 5);

  folder_.Write("data/QXMotionData.vek", Motions(44));
  ASSERT_TRUE(g.LoadDt().ok());
  EXPECT_EQ(g.Frame(0, 0).CellIndex, 44);
  EXPECT_EQ(g.Cell(0).FacePose, 5);

  folder_.Write("data/QXBMPData.vek", std::vector<std::uint8_t>{2});
  ASSERT_TRUE(g.LoadDt().ok());
  EXPECT_EQ(g.Cell(0).FacePose, 2);

  // A cell index of 600 is past the table. In loose mode the error names the data folder path, and
  // the frame keeps the 44 from the earlier good load.
  folder_.Write("data/QXMotionData.vek", Motions(600));
  const GameDataResult refused = g.LoadDt();
  EXPECT_EQ(refused.error, GameDataError::kFileVerErr);
  EXPECT_EQ(refused.reason, "File Ver Err : data\\QXMotionData.vek");
  EXPECT_EQ(g.Frame(0, 0).CellIndex, 44);
}

}  // namespace
}  // namespace qx
