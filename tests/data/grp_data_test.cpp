#include "data/grp_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qx {
namespace {

// A motion member with frame (m, f) marked by its cell index m * 8 + f.
std::vector<std::uint8_t> MarkedMotionMember(std::size_t size) {
  std::vector<std::uint8_t> bytes(size, 0);
  for (std::size_t m = 0; m < 128; ++m) {
    for (std::size_t f = 0; f < 8; ++f) {
      const std::size_t at = 32 + 288 * m + 36 * f;
      if (at + 2 <= size) {
        const auto index = static_cast<std::uint16_t>((m * 8 + f) % 512);
        std::memcpy(&bytes[at], &index, 2);
      }
    }
  }
  return bytes;
}

TEST(GrpData, FramesAreReadFromTheirMemberOffsets) {
  std::vector<std::uint8_t> motions = MarkedMotionMember(TGrpData::kMotionMemberBytes);
  motions[320 + 4] = 9;  // Duration of frame (1, 0)
  std::vector<std::uint8_t> cells(TGrpData::kCellMemberBytes, 0);
  cells[16 * 5 + 6] = 0xF0;  // HandX of cell 5: -16
  TGrpData g;
  ASSERT_TRUE(g.SetTables(cells, motions).ok());
  EXPECT_EQ(g.Frame(0, 0).CellIndex, 0);
  EXPECT_EQ(g.Frame(0, 5).CellIndex, 5);
  EXPECT_EQ(g.Frame(1, 0).CellIndex, 8);
  EXPECT_EQ(g.Frame(1, 0).Duration, 9);
  EXPECT_EQ(g.Frame(126, 7).CellIndex, (126 * 8 + 7) % 512);
  EXPECT_EQ(g.Cell(5).HandX, -16);
  // The member ends 32 bytes into motion 127's last frame: the rest reads zero.
  EXPECT_EQ(g.Frame(127, 7).CellIndex, (127 * 8 + 7) % 512);
  EXPECT_EQ(g.Frame(127, 7).HurtW, 0);
}

TEST(GrpData, ShortMembersLeaveTheRestZero) {
  TGrpData g;
  const std::vector<std::uint8_t> cells(20, 0x11);
  ASSERT_TRUE(g.SetTables(cells, MarkedMotionMember(32 + 288)).ok());
  EXPECT_EQ(g.Cell(0).FacePose, 0x11);
  EXPECT_EQ(g.Cell(1).FaceOrder, 0x11);  // byte 19, the last one held
  EXPECT_EQ(g.Cell(1).BodyDX, 0);        // byte 20, cut
  EXPECT_EQ(g.Frame(0, 7).CellIndex, 7);
  EXPECT_EQ(g.Frame(1, 0).CellIndex, 0);
}

// A cell index past the table is refused at load, and the tables stay as they were.
TEST(GrpData, CellIndexOutOfRangeIsRefused) {
  TGrpData g;
  ASSERT_TRUE(g.SetTables({}, MarkedMotionMember(1000)).ok());
  for (const std::uint16_t bad : {512, 513, 0xFFFF}) {
    std::vector<std::uint8_t> motions = MarkedMotionMember(TGrpData::kMotionMemberBytes);
    const std::size_t at = 32 + 288 * 52 + 36 * 3;
    std::memcpy(&motions[at], &bad, 2);
    const GameDataResult refused = g.SetTables({}, motions);
    EXPECT_EQ(refused.error, GameDataError::kFileVerErr) << bad;
    EXPECT_EQ(refused.reason, "File Ver Err : QXMotionData.vek");
    const TRangeCheck check = ValidateMotionMember(motions);
    EXPECT_EQ(check.error, TRangeError::kOutOfRange);
    EXPECT_NE(check.reason.find("motion 52 frame 3"), std::string::npos) << check.reason;
    EXPECT_EQ(g.Frame(0, 1).CellIndex, 1);
  }
  std::vector<std::uint8_t> edge = MarkedMotionMember(TGrpData::kMotionMemberBytes);
  const std::uint16_t last = 511;
  std::memcpy(&edge[32], &last, 2);
  EXPECT_TRUE(g.SetTables({}, edge).ok());
  EXPECT_EQ(g.Frame(0, 0).CellIndex, 511);
}

// Numbers from a player record never reach outside the tables.
TEST(GrpData, OutOfRangeNumbersGiveZeroRecords) {
  TGrpData g;
  g.Cells[0].FacePose = 3;
  g.Motion.Motions[0].Frames[0].Duration = 4;
  EXPECT_EQ(g.Cell(512).FacePose, 0);
  EXPECT_EQ(g.Cell(0xFFFFFFFF).FacePose, 0);
  EXPECT_EQ(g.Cell(0).FacePose, 3);
  EXPECT_EQ(g.Frame(128, 0).Duration, 0);
  EXPECT_EQ(g.Frame(0, 8).Duration, 0);
  g.Frame(200, 0).Duration = 7;  // lands in the scratch frame, not in the table
  EXPECT_EQ(g.Frame(200, 0).Duration, 0);
  EXPECT_EQ(g.Frame(0, 0).Duration, 4);
  const TGrpData& c = g;
  EXPECT_EQ(c.Frame(0, 99).Duration, 0);
}

TEST(GrpData, DefaultHurtBoxIsWrittenOnceIntoTheFrame) {
  TQXConstBlock k = DefaultConstBlock();
  TQXMotionFrame f{};
  f.HurtW = 10;  // height 0 still takes the default box
  EXPECT_TRUE(ApplyDefaultHurtBox(f, k));
  EXPECT_EQ(f.HurtX, -8);
  EXPECT_EQ(f.HurtY, 0);
  EXPECT_EQ(f.HurtW, 16);
  EXPECT_EQ(f.HurtH, 24);
  k.QXDAM.DEFKURAIW = 30;
  EXPECT_FALSE(ApplyDefaultHurtBox(f, k));
  EXPECT_EQ(f.HurtW, 16);
}

}  // namespace
}  // namespace qx
