// Key history, press and hold queries, the look-back offset and the
// direction-combination rule of the pad.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <vector>

#include "sound_input/di_vek.h"
#include "sound_input/headless_input_device.h"

namespace qx {
namespace {

constexpr TKeyWord U = kKeyUp, D = kKeyDown, L = kKeyLeft, R = kKeyRight;
constexpr TKeyWord B1 = 0x0001, B2 = 0x0002, B3 = 0x0004;

class PadHistory : public ::testing::Test {
 protected:
  THeadlessInputDevice device_;
  TDIVEK pad_{device_, 0, false};

  void Feed(const std::vector<TKeyWord>& words) {
    for (const TKeyWord w : words) {
      pad_.HandIn(w);
    }
  }
};

// A fixed pseudo-random pattern, so every bit changes often (not the game's generator).
std::vector<TKeyWord> Pattern(int n) {
  std::vector<TKeyWord> words;
  uint32_t x = 12345;
  for (int i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    words.push_back(static_cast<TKeyWord>((x >> 16) & 0xF0FF));
  }
  return words;
}

TEST_F(PadHistory, EveryFrameOfTheLast64AnswersAcrossTheRingWrap) {
  const std::vector<TKeyWord> words = Pattern(400);
  // Check at frame counts around each wrap of the 128-word ring and far beyond.
  const std::vector<int> checkpoints = {64, 127, 128, 129, 191, 192, 255, 256, 257, 399};
  int fed = 0;
  for (const int stop : checkpoints) {
    for (; fed <= stop; ++fed) {
      pad_.HandIn(words[fed]);
    }
    const int now = fed - 1;
    for (int k = 0; k < 64; ++k) {
      const TKeyWord w = words[now - k];
      const TKeyWord before = now - k - 1 >= 0 ? words[now - k - 1] : 0;
      const TKeyWord edge = static_cast<TKeyWord>((before ^ w) & w);
      for (int b = 0; b < 8; ++b) {
        ASSERT_EQ(pad_.ButtonDown(b, k), (w & ButtonBit(b)) != 0) << "at " << now << " k " << k;
        if (k > 0) {  // at 0 the pressed word also carries the direction-combination rule
          ASSERT_EQ(pad_.ButtonPressed(b, k), (edge & ButtonBit(b)) != 0)
              << "at " << now << " k " << k;
        }
      }
      for (int d = 0; d < 4; ++d) {
        ASSERT_EQ(pad_.DirDown(static_cast<TPadDir>(d), k), (w & DirBit(TPadDir(d))) != 0);
      }
    }
    // 64 frames back is outside the window, even when the word there held everything.
    for (int b = 0; b < 8; ++b) {
      EXPECT_FALSE(pad_.ButtonDown(b, 64));
      EXPECT_FALSE(pad_.ButtonPressed(b, 64));
    }
  }
}

TEST_F(PadHistory, ClearedHistoryAnswersFalseBeforeNow) {
  Feed({R, 0, R, R | B1, B1});  // a double tap and button traffic
  pad_.ClearHistory();
  EXPECT_EQ(pad_.CommandCode(), 0);
  EXPECT_EQ(pad_.DirPressedAge(TPadDir::kRight), -1);
  pad_.HandIn(R | B2);
  for (int k = 1; k < 64; ++k) {
    EXPECT_FALSE(pad_.AnyDirDown(k));
    EXPECT_FALSE(pad_.AnyDirPressed(k));
    EXPECT_FALSE(pad_.ButtonDown(1, k));
  }
  EXPECT_TRUE(pad_.DirPressed(TPadDir::kRight));
  EXPECT_EQ(pad_.DirPressedAge(TPadDir::kRight), 0);
  EXPECT_EQ(pad_.DirPressedAge(TPadDir::kLeft), -1);
  EXPECT_EQ(pad_.CommandCode(), 0);
}

TEST_F(PadHistory, LookBackOffsetDelaysEveryQuery) {
  pad_.Reset(5);
  Feed({B1, 0, 0, 0, 0, 0});
  EXPECT_TRUE(pad_.ButtonDown(0));      // held 5 frames ago
  EXPECT_TRUE(pad_.ButtonPressed(0));   // became pressed 5 frames ago
  EXPECT_FALSE(pad_.ButtonDown(0, 1));  // 6 frames ago: before the press
  pad_.HandIn(0);
  EXPECT_FALSE(pad_.ButtonDown(0));
  EXPECT_FALSE(pad_.ButtonDown(0, -1));  // negative counts answer false
  // Frames ago plus the offset reaching 64 answers false.
  EXPECT_FALSE(pad_.ButtonDown(0, 59));
  Feed(std::vector<TKeyWord>(70, B3));
  EXPECT_TRUE(pad_.ButtonDown(2, 58));
  EXPECT_FALSE(pad_.ButtonDown(2, 59));
}

struct ComboCase {
  const char* name;
  TKeyWord before;
  TKeyWord now;
  TKeyWord pressed;  // expected newly-pressed word this frame
};
void PrintTo(const ComboCase& c, std::ostream* os) {
  *os << c.name;
}

class DirectionCombination : public ::testing::TestWithParam<ComboCase> {};

TEST_P(DirectionCombination, ReportsHeldDirectionsAfterAChange) {
  const ComboCase& c = GetParam();
  THeadlessInputDevice device;
  TDIVEK pad(device, 0, false);
  pad.HandIn(c.before);
  pad.HandIn(c.now);
  EXPECT_EQ(pad.PressedWord(), c.pressed);
  // One frame later nothing changed, so nothing is pressed; the plain edge of the previous
  // frame (1 frame ago) does not carry the combination rule.
  pad.HandIn(c.now);
  EXPECT_EQ(pad.PressedWord(), 0);
  const TKeyWord plain = static_cast<TKeyWord>((c.before ^ c.now) & c.now);
  for (int d = 0; d < 4; ++d) {
    EXPECT_EQ(pad.DirPressed(static_cast<TPadDir>(d), 1), (plain & DirBit(TPadDir(d))) != 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pad, DirectionCombination,
    ::testing::Values(ComboCase{"press", 0, R, R}, ComboCase{"add_right_to_up", U, U | R, U | R},
                      ComboCase{"let_go_of_up", U | R, R, R},
                      ComboCase{"no_change", U | R, U | R, 0}, ComboCase{"release_all", R, 0, 0},
                      ComboCase{"turn_round", R, L, L},
                      ComboCase{"diagonal_to_other_side", U | R, L, L},
                      ComboCase{"button_only", R | B1, R | B1 | B2, B2},
                      ComboCase{"button_with_dir_change", D | R | B1, D | B1, D},
                      ComboCase{"press_both_at_once", 0, D | L, D | L}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PadHistory, HorizontalVerticalAndAnyQueries) {
  pad_.HandIn(U | L);
  EXPECT_TRUE(pad_.HorzDown());
  EXPECT_TRUE(pad_.VertDown());
  EXPECT_TRUE(pad_.AnyDirDown());
  EXPECT_TRUE(pad_.AnyDirPressed());
  pad_.HandIn(B1);
  EXPECT_FALSE(pad_.HorzDown());
  EXPECT_FALSE(pad_.VertDown());
  EXPECT_FALSE(pad_.AnyDirDown());
  EXPECT_FALSE(pad_.AnyDirPressed());
  EXPECT_TRUE(pad_.HorzDown(1));
  EXPECT_TRUE(pad_.AnyDirPressed(1));
  pad_.HandIn(D);
  EXPECT_FALSE(pad_.HorzDown());
  EXPECT_TRUE(pad_.VertDown());
}

TEST_F(PadHistory, DirPressedAgeFindsTheOldestPressWithin32Frames) {
  Feed({R, 0, 0, R, 0});  // presses 4 and 1 frames ago
  EXPECT_EQ(pad_.DirPressedAge(TPadDir::kRight), 4);
  Feed(std::vector<TKeyWord>(27, 0));  // the older press is now 31 frames ago
  EXPECT_EQ(pad_.DirPressedAge(TPadDir::kRight), 31);
  pad_.HandIn(0);  // 32 frames: outside; the newer one (29) remains
  EXPECT_EQ(pad_.DirPressedAge(TPadDir::kRight), 29);
  // The look-back offset does not shift it.
  pad_.Reset(10);
  Feed({L, 0});
  EXPECT_EQ(pad_.DirPressedAge(TPadDir::kLeft), 1);
}

}  // namespace
}  // namespace qx
