/*
 * Tests the helpers in urnq_lib: stepping a value toward zero or a target, clamping, percent and
 * digit-weight arithmetic, random chances, CP932 number and progress text, the kana name table
 * with its codes, reading files beside the program, and window-edge snapping. Most tests run
 * tables of cases and print the inputs when a case fails. The file-reading test swaps in a
 * capturing display log and a temporary program folder and resets both at the end, since both are
 * global.
 */
#include "data/urnq_lib.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "data/display_log.h"
#include "data/random.h"
#include "platform/paths.h"
#include "platform/support/temp_dir.h"
#include "platform/text_codec.h"

namespace {

// Keeps every line passed to Add, so a test can check what would have been shown.
class CapturedLog final : public qx::TDisplayLog {
 public:
  void Add(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

TEST(StepTowardTest, StepTowardZero) {
  struct Case {
    int32_t v, step, v_after;
    bool done;
  };
  // StepTowardZero moves v toward zero by the size of step, ignoring its sign (7 by -2 gives 5).
  // It stops at 0 and returns true once v is 0. A step of INT_MIN still lands on 0 without
  // overflow.
  const Case cases[] = {
      {0, 5, 0, true},
      {-3, 5, 0, true},
      {7, -2, 5, false},
      {7, 2, 5, false},
      {-7, -2, -5, false},
      {2, 2, 0, true},
      {5, INT_MIN, 0, true},
      {INT_MIN, INT_MIN, 0, true},
      {INT_MIN, 1, INT_MIN + 1, false},
      {INT_MAX, -1, INT_MAX - 1, false},
  };
  for (const Case& c : cases) {
    int32_t v = c.v;
    EXPECT_EQ(qx::StepTowardZero(v, c.step), c.done) << c.v << " by " << c.step;
    EXPECT_EQ(v, c.v_after) << c.v << " by " << c.step;
  }
}

TEST(StepTowardTest, IncTowardAndDecToward) {
  struct Case {
    bool inc;
    int32_t v, target, step, v_after;
    bool done;
  };
  // IncToward adds step and DecToward subtracts it. Each returns true when v sits on the target,
  // and lands on the target rather than passing it (9 toward 10 by 3 gives 10). A step that points
  // away from the target, or a step of 0, leaves v unchanged and returns false.
  const Case cases[] = {
      {true, 7, 8, 1, 8, true},
      {true, 8, 8, 1, 8, true},  // called again at the target
      {true, 0, 10, 3, 3, false},
      {true, 9, 10, 3, 10, true},   // passing the target lands on it
      {true, 10, 0, -4, 6, false},  // a negative step counts down
      {true, 10, 0, 3, 10, false},  // target the other way: unchanged
      {true, 0, 10, -3, 0, false},
      {true, 3, 5, 0, 3, false},                             // step 0 never moves
      {true, INT_MAX - 1, INT_MAX, INT_MAX, INT_MAX, true},  // no overflow past the range
      {true, INT_MIN + 1, INT_MIN, INT_MIN, INT_MIN, true},
      {false, 8, 0, 3, 5, false},  // a positive step counts down
      {false, 2, 0, 3, 0, true},
      {false, 0, 9, -5, 5, false},  // a negative step counts up
      {false, 0, 9, 5, 0, false},
      {false, 4, 4, 1, 4, true},
      {false, INT_MIN + 1, INT_MIN, INT_MAX, INT_MIN, true},
      {false, INT_MAX - 1, INT_MAX, INT_MIN, INT_MAX, true},
  };
  for (const Case& c : cases) {
    int32_t v = c.v;
    const bool done =
        c.inc ? qx::IncToward(v, c.target, c.step) : qx::DecToward(v, c.target, c.step);
    EXPECT_EQ(done, c.done) << (c.inc ? "inc " : "dec ") << c.v << "->" << c.target << " by "
                            << c.step;
    EXPECT_EQ(v, c.v_after) << (c.inc ? "inc " : "dec ") << c.v << "->" << c.target << " by "
                            << c.step;
  }
}

TEST(ArithmeticTest, ClampPercentAndDigitWeight) {
  // The two bounds may come in either order: 12 in (10, 0) gives 10, and -3 in (0, 10) gives 0.
  EXPECT_EQ(qx::ClampInt(5, 10, 0), 5);
  EXPECT_EQ(qx::ClampInt(12, 10, 0), 10);
  EXPECT_EQ(qx::ClampInt(-3, 0, 10), 0);
  EXPECT_EQ(qx::ClampInt(INT_MIN, INT_MAX, -1), -1);

  struct Percent {
    int32_t v, percent, result;
  };
  // Division truncates toward zero: -7 × 50 = -350 gives -3, and 7 × 150 = 1050 gives 10.
  const Percent percents[] = {
      {200, 50, 100},
      {-7, 50, -3},  // toward zero
      {7, 150, 10},
      {INT_MAX, 100, INT_MAX},
      // The product wraps at 32 bits the way the original multiply did:
      // 100000 * 50000 = 5e9 -> 705032704 -> 7050327.
      {100000, 50000, 7050327},
      {INT_MIN, -1, INT_MIN / 100},
  };
  for (const Percent& p : percents) {
    EXPECT_EQ(qx::ApplyPercent(p.v, p.percent), p.result) << p.v << " x " << p.percent << "%";
  }

  // DigitWeight(n) is 10^(n-1) for n in 1..10. Below 1 it gives 1, and above 10 it saturates at
  // INT_MAX.
  EXPECT_EQ(qx::DigitWeight(-5), 1);
  EXPECT_EQ(qx::DigitWeight(1), 1);
  EXPECT_EQ(qx::DigitWeight(2), 10);
  EXPECT_EQ(qx::DigitWeight(10), 1000000000);
  EXPECT_EQ(qx::DigitWeight(11), INT_MAX);
}

// Each RandomChance call advances the seed exactly as one Random call does; seeds 1 and then
// 134775814 match the first two steps of the random_test table.
TEST(ArithmeticTest, RandomChanceDrawsOneNumber) {
  qx::RandSeed = 0;
  EXPECT_FALSE(qx::RandomChance(0));  // draws 0: 0 > 0 is false
  EXPECT_EQ(qx::RandSeed, 1u);
  EXPECT_TRUE(qx::RandomChance(100));
  EXPECT_EQ(qx::RandSeed, 134775814u);
}

TEST(TextTest, NumberTexts) {
  struct Pad {
    int32_t v, digits;
    const char* text;
  };
  // ZeroPadStr keeps only the last digits digits: 1500 with 3 gives "500". A negative value gives
  // all zeros, and a count of 0 or less gives an empty string.
  const Pad pads[] = {
      {7, 3, "007"}, {1500, 3, "500"}, {0, 1, "0"},    {-42, 3, "000"},
      {123, 0, ""},  {123, -2, ""},    {42, 11, "42"}, {INT_MAX, 10, "2147483647"},
  };
  for (const Pad& p : pads) {
    EXPECT_EQ(qx::ZeroPadStr(p.v, p.digits), p.text) << p.v << "," << p.digits;
  }

  const std::string seconds = "\x95\x62 )";
  EXPECT_EQ(qx::MicrosecText(1005000), "( 1.5" + seconds);  // milliseconds not padded
  EXPECT_EQ(qx::MicrosecText(0), "( 0.0" + seconds);
  // Digits below a millisecond are dropped: 4294967295 µs prints as 4294.967, not rounded.
  EXPECT_EQ(qx::MicrosecText(4294967295u), "( 4294.967" + seconds);
  EXPECT_EQ(platform::Cp932ToUtf8(qx::MicrosecText(2250000)), "( 2.250秒 )");

  // ProgressDots(n) writes n '!' followed by '.' up to 10 characters, with n clamped to 0..10.
  EXPECT_EQ(qx::ProgressDots(0), "..........");
  EXPECT_EQ(qx::ProgressDots(3), "!!!.......");
  EXPECT_EQ(qx::ProgressDots(10), "!!!!!!!!!!");
  EXPECT_EQ(qx::ProgressDots(11), "!!!!!!!!!!");
  EXPECT_EQ(qx::ProgressDots(-1), "..........");
}

TEST(KanaNameTest, TableHoldsTheNameCharacters) {
  const auto& table = qx::KanaNameTable();
  struct Entry {
    int index;
    const char* utf8;
  };
  const Entry entries[] = {
      {0, "　"},   {1, "ぁ"},   {81, "ん"},  {82, "ァ"},  {163, "ヴ"},
      {164, "Ａ"}, {189, "Ｚ"}, {190, "ａ"}, {215, "ｚ"}, {216, "０"},
      {225, "９"}, {226, "ー"}, {227, "－"}, {228, "★"},  {255, "★"},
  };
  for (const Entry& e : entries) {
    EXPECT_EQ(platform::Cp932ToUtf8(table[static_cast<size_t>(e.index)]), e.utf8) << e.index;
  }
  // Entries 0..228 are the 229 name characters and must all differ; entry 228 is the star, which
  // also fills the table up to 255.
  std::set<std::string> distinct(table.begin(), table.begin() + 229);
  EXPECT_EQ(distinct.size(), 229u);
  for (const char* absent : {"ゐ", "ゑ", "ヰ", "ヱ"}) {
    EXPECT_EQ(distinct.count(platform::Utf8ToCp932(absent)), 0u) << absent;
  }
}

TEST(KanaNameTest, CodesAndNames) {
  const std::string name = platform::Utf8ToCp932("ぁアＡ★ー");
  // Each two-byte character becomes its table index, and unused slots are 0. In this example Ａ is
  // 164 and ★ is 228.
  const std::array<uint8_t, 8> code = qx::KanaNameToCode(name);
  EXPECT_EQ(code, (std::array<uint8_t, 8>{1, 83, 164, 228, 226, 0, 0, 0}));
  // The second argument is the last index written, so 4 gives five characters; 5 adds code 0, the
  // full-width space at entry 0.
  EXPECT_EQ(qx::KanaCodeToName(code, 4), name);
  EXPECT_EQ(platform::Cp932ToUtf8(qx::KanaCodeToName(code, 5)), "ぁアＡ★ー　");

  // Unknown characters give 0; the text is read in whole byte pairs only;
  // at most 8 characters.
  EXPECT_EQ(qx::KanaNameToCode(platform::Utf8ToCp932("漢ぁ") + "\x82"),
            (std::array<uint8_t, 8>{0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(qx::KanaNameToCode(platform::Utf8ToCp932("ぁぁぁぁぁぁぁぁぁ"))[7], 1);

  // last beyond 7 (or below 0) is clamped.
  EXPECT_EQ(qx::KanaCodeToName(code, 99).size(), 16u);
  EXPECT_EQ(qx::KanaCodeToName(code, -3).size(), 2u);

  const std::array<uint8_t, 8> empty{};
  EXPECT_EQ(qx::KanaCodePairToName(code, empty, 0), qx::KanaNameTable()[1]);
  EXPECT_EQ(qx::KanaCodePairToName(empty, code, 1), qx::KanaCodeToName(code, 1));
}

TEST(ReadFileBesideExeTest, ShortMissingAndWholeFiles) {
  qxtest::TempDir dir;
  // Both the program folder and the display log are global, so they are reset at the end of the
  // test.
  platform::SetProgramFolder(dir.path());
  std::filesystem::create_directories(dir / "data");
  CapturedLog log;
  qx::SetDisplayLog(&log);

  {
    std::ofstream out(dir / "data" / "qxcfg.vek", std::ios::binary);
    out << std::string(50, 'a');
  }
  std::vector<uint8_t> buffer(120, 0xEE);
  // The file is shorter than the buffer: the 50 bytes are copied, the other 70 are zeroed, and the
  // call returns false without logging.
  EXPECT_FALSE(qx::ReadFileBesideExe("data\\qxcfg.vek", buffer));
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 50),
            std::vector<uint8_t>(50, 'a'));
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 50, buffer.end()), std::vector<uint8_t>(70, 0))
      << "the tail of a short file is zero";

  std::vector<uint8_t> exact(50, 0);
  // A buffer of exactly the file's size is filled in full and returns true.
  EXPECT_TRUE(qx::ReadFileBesideExe("data\\qxcfg.vek", exact));

  EXPECT_TRUE(log.lines.empty());
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  // A missing file zeroes the whole buffer and logs exactly one line naming the path.
  EXPECT_FALSE(qx::ReadFileBesideExe("data\\none.vek", buffer));
  EXPECT_EQ(buffer, std::vector<uint8_t>(120, 0));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(platform::Cp932ToUtf8(log.lines[0]), "data\\none.vekが見つかりません");

  qx::SetDisplayLog(nullptr);
  platform::SetProgramFolder({});
}

TEST(SnapTest, EdgesSnapWithinSixPixels) {
  const qx::TRect t{100, 100, 300, 300};
  struct Case {
    qx::TRect r, snapped;
  };
  // Each edge of r moves separately onto an edge of t within 6 pixels, so r may change size. An
  // edge snaps sideways only when r's vertical span is near t's.
  const Case cases[] = {
      {{305, 150, 400, 250}, {300, 150, 400, 250}},  // left onto t's right edge
      {{94, 306, 200, 400}, {100, 300, 200, 400}},   // exactly 6 away still snaps
      {{107, 150, 200, 250}, {107, 150, 200, 250}},  // 7 away does not
      {{104, 150, 296, 250}, {100, 150, 300, 250}},  // left to left, right to right
      {{305, 400, 400, 500}, {305, 400, 400, 500}},  // too far below to snap sideways
  };
  for (const Case& c : cases) {
    qx::TRect r = c.r;
    qx::SnapEdges(t, r);
    EXPECT_EQ(r.left, c.snapped.left) << c.r.left << "," << c.r.top;
    EXPECT_EQ(r.top, c.snapped.top) << c.r.left << "," << c.r.top;
    EXPECT_EQ(r.right, c.snapped.right) << c.r.left << "," << c.r.top;
    EXPECT_EQ(r.bottom, c.snapped.bottom) << c.r.left << "," << c.r.top;
  }
}

TEST(SnapTest, MovesAndSizing) {
  const qx::TRect t{100, 100, 300, 300};
  qx::TRect r{303, 150, 403, 250};
  // SnapMoveX shifts the whole rectangle and keeps its width: 303 becomes 300 and 403 becomes 400.
  // It returns false when nothing snapped.
  EXPECT_TRUE(qx::SnapMoveX(t, r));
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.right, 400);
  qx::TRect below{303, 400, 403, 500};
  EXPECT_FALSE(qx::SnapMoveX(t, below));
  qx::TRect y{150, 96, 250, 196};
  EXPECT_TRUE(qx::SnapMoveY(t, y));
  EXPECT_EQ(y.top, 100);
  EXPECT_EQ(y.bottom, 200);

  const qx::TRect work{0, 0, 1000, 700};
  const std::vector<qx::TRect> others = {t};
  qx::TRect moving{303, 150, 403, 250};
  qx::SnapMovingRect(work, others, moving);  // no work-area edge near: the other window
  EXPECT_EQ(moving.left, 300);
  EXPECT_EQ(moving.top, 150);
  qx::TRect at_edge{3, 150, 103, 250};
  // The left edge at 3 is within 6 of the work area's 0, so the work area wins and the width of
  // 100 is kept.
  qx::SnapMovingRect(work, others, at_edge);  // the work area first
  EXPECT_EQ(at_edge.left, 0);
  EXPECT_EQ(at_edge.right, 100);

  // Only the dragged edges move: bottom-right (8) takes right and bottom.
  qx::TRect sizing{303, 150, 500, 695};
  qx::SnapSizingRect(work, others, sizing, 8);
  EXPECT_EQ(sizing.left, 303);
  EXPECT_EQ(sizing.bottom, 700);
  qx::TRect left_edge{303, 150, 500, 695};
  // Only the left edge is dragged, so left snaps from 303 to t's right edge at 300, while bottom
  // stays at 695 even though the work area's 700 is within 6.
  qx::SnapSizingRect(work, others, left_edge, 1);
  EXPECT_EQ(left_edge.left, 300);
  EXPECT_EQ(left_edge.bottom, 695);
}

}  // namespace
