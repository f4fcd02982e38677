#include "data/glb_const.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "data/glb_const_keys.h"

namespace qx {
namespace {

std::int32_t IntAt(const TQXConstBlock& b, std::size_t offset) {
  std::int32_t v = 0;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&b) + offset, sizeof v);
  return v;
}

std::uint8_t ByteAt(const TQXConstBlock& b, std::size_t offset) {
  return reinterpret_cast<const std::uint8_t*>(&b)[offset];
}

// Defaults land at the offsets the archive member uses: a few keys of every
// section, read back as raw bytes of the block.
TEST(ConstBlock, DefaultsSitAtTheirOffsets) {
  const TQXConstBlock b = DefaultConstBlock();
  struct Case {
    std::size_t offset;
    std::int32_t value;
  };
  const Case cases[] = {
      {0, 16},     // GRVWW
      {40, 420},   // BY
      {52, 8},     // NOTKEYH
      {56, 24},    // BWGRV
      {96, 50},    // QXB.XWALLABSDX
      {176, 400},  // CEILING
      {180, 10},   // FLYGRV
      {184, -8},   // DEFKURAIX
      {204, 50},   // QXDAM.XWALLABSDX
      {228, 100},  // FLYSPDPER
      {232, 60},   // POSITV
      {236, 240},  // POSITV2
      {288, 1},    // DSACCITV
      {292, 212},  // OFIWINGLXF
      {308, 60},   // OFIPOSITV
      {368, 32},   // DFSTATECLX
      {372, 60},   // OPOSITV
      {376, 3},    // DHSSTP0
      {416, 16},   // DJHSFRM0
      {616, 25},   // SRATE
      {632, 200},  // NSRATE, percent like the pack
      {636, 300},  // NNSRATE
      {660, 8},    // QXSHOOT.THROUGHTIME
      {668, 64},   // FLYTAGY
      {672, 40},   // PAGRV
      {736, 15},   // PACAJPTIME
      {776, 40},   // PATGSTJPYWW
      {804, 8},    // QXPASS.THROUGHTIME
      {832, 100},  // PASSMAG
      {836, 3},    // SHFRIC
      {844, 320},  // FCTOVEKMAG
      {852, 0},    // DEFDELAY
      {856, 96},   // BASEX
      {916, 100},  // TAICAP2X
      {928, 180},  // KESOTIME
      {932, 3},    // KESOREST
      {944, 10},   // PASSRATIO
      {964, 22},   // EASY_CATCH
      {980, 10},   // ACTWAITG
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntAt(b, c.offset), c.value) << "offset " << c.offset;
  }
  for (std::size_t flag = 920; flag < 928; ++flag) {
    EXPECT_EQ(ByteAt(b, flag), 0) << "flag or padding byte " << flag;
  }
  EXPECT_EQ(b.QXB.XWALLABSDX, 50);
  EXPECT_EQ(b.QXDAM.ZWALLABSDZ, 40);
  EXPECT_EQ(b.QXSHOOT.THROUGHTIME, 8);
  EXPECT_EQ(b.QXPASS.NAGEAGEDY, 500);
}

// The key table drives the developer ini and the defaults: it must cover the
// block exactly once, in block order, with no key named twice in a section.
TEST(ConstBlock, KeyTableCoversTheBlockInOrder) {
  std::size_t next = 0;
  int flags = 0;
  for (const TConstSection& s : ConstSections) {
    std::set<std::string> names;
    for (std::uint16_t i = 0; i < s.KeyCount; ++i) {
      const TConstKey& k = ConstKeys[s.FirstKey + i];
      EXPECT_STREQ(k.Section, s.Name);
      EXPECT_TRUE(names.insert(k.Name).second) << s.Name << "." << k.Name;
      if (next == 925) {
        next = 928;  // the padding after the flags
      }
      EXPECT_EQ(k.Offset, next) << s.Name << "." << k.Name;
      next += k.Flag ? 1 : 4;
      flags += k.Flag ? 1 : 0;
    }
  }
  EXPECT_EQ(next, sizeof(TQXConstBlock));
  EXPECT_EQ(flags, 5);
}

TEST(ConstBlock, GradedFamiliesPickTheirMemberByName) {
  TQXConstBlock b{};
  // Distinct values so a grade that lands on a neighbour shows.
  b.QXJP.GRVWW = 1;
  b.QXJP.GRVW = 2;
  b.QXJP.GRV = 3;
  b.QXJP.GRVS = 4;
  b.QXJP.GRVSS = 5;
  // The pass families put the normal grade first in the block.
  b.QXPASS.PACAJPTIME = 30;
  b.QXPASS.PACAJPTIMEWW = 10;
  b.QXPASS.PACAJPTIMEW = 20;
  b.QXPASS.PACAJPTIMES = 40;
  b.QXPASS.PACAJPTIMESS = 50;
  b.QXPASS.PACANOJPY = 300;
  b.QXPASS.PACANOJPYWW = 100;
  b.QXPASS.PACANOJPYW = 200;
  b.QXPASS.PACANOJPYS = 400;
  b.QXPASS.PACANOJPYSS = 500;
  b.QXPASS.PATGSTJPYWW = 7;
  b.QXPASS.PATGSTJPYW = 8;
  b.QXSHOOT.DJNSFRM0 = 60;
  b.QXSHOOT.DJNSFRM3 = 63;
  b.QXSHOOT.DJNSFRM4 = 64;
  b.QXSHOOT.DJNSFRM2W = 72;

  const std::int32_t expected_gravity[] = {1, 2, 3, 4, 5};
  const std::int32_t expected_time[] = {10, 20, 30, 40, 50};
  const std::int32_t expected_y[] = {100, 200, 300, 400, 500};
  const std::int32_t expected_aim[] = {7, 8, 0, 0, 0};
  for (int g = 0; g < 5; ++g) {
    EXPECT_EQ(JumpGravity(b, g), expected_gravity[g]) << g;
    EXPECT_EQ(PassCatchJumpTime(b, g), expected_time[g]) << g;
    EXPECT_EQ(PassCatchNoJumpY(b, g), expected_y[g]) << g;
    EXPECT_EQ(PassStandAimJumpY(b, g), expected_aim[g]) << g;
  }
  // Values past the last grade read the last member.
  EXPECT_EQ(JumpGravity(b, 9), 5);
  EXPECT_EQ(PassCatchJumpTime(b, -1), 50);
  EXPECT_EQ(DashJumpNiceStart(b, 0), 60);
  EXPECT_EQ(DashJumpNiceStart(b, 3), 63);
  EXPECT_EQ(DashJumpNiceStart(b, 7), 64);
  EXPECT_EQ(DashJumpNiceWidth(b, 2), 72);
  const TQXConstBlock d = DefaultConstBlock();
  EXPECT_EQ(DashSpecialStart(d, 1), 5);
  EXPECT_EQ(DashSpecialWidth(d, 4), 8);
  EXPECT_EQ(JumpSpecialWidth(d, 3), 8);
  EXPECT_EQ(JumpNiceWidth(d, 0), 3);
}

TEST(ConstBlock, EveryDivisorMustBePositive) {
  EXPECT_TRUE(DivisorsPositive(DefaultConstBlock()));
  EXPECT_FALSE(DivisorsPositive(TQXConstBlock{}));
  using Setter = void (*)(TQXConstBlock&);
  const Setter zeroings[] = {
      [](TQXConstBlock& b) { b.QXJP.GRVWW = 0; },
      [](TQXConstBlock& b) { b.QXJP.GRVSS = -1; },
      [](TQXConstBlock& b) { b.QXB.BWGRV = 0; },
      [](TQXConstBlock& b) { b.QXETC.FCTOVEKMAG = 0; },
      [](TQXConstBlock& b) { b.QXNAIYA.POSITV = 0; },
      [](TQXConstBlock& b) { b.QXNAIYA.POSITV2 = 0; },
      [](TQXConstBlock& b) { b.QXGAIYA.OPOSITV = 0; },
      [](TQXConstBlock& b) { b.QXFORMATION.OFIPOSITV = 0; },
      [](TQXConstBlock& b) { b.QXNAIYA.DSACCITV = 0; },
  };
  for (std::size_t i = 0; i < std::size(zeroings); ++i) {
    TQXConstBlock b = DefaultConstBlock();
    zeroings[i](b);
    EXPECT_FALSE(DivisorsPositive(b)) << "case " << i;
  }
  int divisors = 0;
  for (const TConstKey& key : ConstKeys) {
    divisors += IsDivisorKey(key) ? 1 : 0;
  }
  EXPECT_EQ(divisors, 12) << "every divisor name matches a key of its section";
}

TEST(ConstBlock, VariantPicksItsMember) {
  EXPECT_STREQ(ConstMemberName(0), "qxini.vek");
  EXPECT_STREQ(ConstMemberName(1), "qxini2.vek");
  EXPECT_STREQ(ConstMemberName(7), "qxini2.vek");
}

}  // namespace
}  // namespace qx
