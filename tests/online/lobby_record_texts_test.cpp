// The record page's numbers: rates, complement rates, averages and streaks in
// the windows' formats, computed in 64 bits and clamped, so forged or
// inconsistent totals never show garbage.
#include "online/lobby/record_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/text_codec.h"

namespace qx {
namespace {

constexpr int64_t kU32Max = UINT32_MAX;

// The formatters return Cp932 text, so results are turned into UTF-8 before they are compared with
// the literals here.
std::string Utf8(const std::string& sjis) {
  return platform::Cp932ToUtf8(sjis);
}

TEST(RecordTexts, RatesShowThreeDigitsAndStayWithinZeroAndOne) {
  struct TCase {
    int64_t Part;
    int64_t Whole;
    const char* Rate;
    const char* Complement;
  };
  // Each value is truncated on its own, not rounded: 7 of 9 gives .777, and the complement (2 of
  // 9) gives .222, so the two need not sum to 1. With kU32Max - 1 of kU32Max, the product times
  // 1000 needs 64 bits to reach .999. A part above its whole clamps to 1.000. A zero whole reads
  // as .000.
  const TCase cases[] = {
      {7, 9, ".777", ".222"},
      {1, 200, ".005", ".995"},
      {0, 0, ".000", "1.000"},
      {0, 5, ".000", "1.000"},
      {5, 5, "1.000", ".000"},
      {999, 1000, ".999", ".001"},
      {1, 1001, ".000", ".999"},
      {kU32Max - 1, kU32Max, ".999", ".000"},   // 32-bit part x 1000 does not wrap
      {kU32Max, kU32Max - 1, "1.000", ".000"},  // a part above its whole
      {-3, 10, ".000", "1.000"},                // a negative difference
      {3, -10, ".000", "1.000"},                // a negative whole
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(FormatRate(c.Part, c.Whole), c.Rate) << c.Part << " of " << c.Whole;
    EXPECT_EQ(FormatComplementRate(c.Part, c.Whole), c.Complement) << c.Part << " of " << c.Whole;
  }
}

TEST(RecordTexts, AveragesShowOneDecimalBelowTen) {
  const std::string seconds = platform::Utf8ToCp932(" 秒");
  struct TCase {
    int64_t Sum;
    int64_t Count;
    const char* Shown;
  };
  // Below ten, one truncated decimal keeps a leading zero (1/3 gives 0.3); from ten on only whole
  // numbers show (100/10 gives 10). A zero count or a negative sum gives 0.0.
  const TCase cases[] = {
      {25, 10, "2.5 秒"},
      {250, 10, "25 秒"},
      {0, 0, "0.0 秒"},
      {99, 10, "9.9 秒"},
      {100, 10, "10 秒"},
      {1, 3, "0.3 秒"},
      {kU32Max, 1, "4294967295 秒"},
      {-5, 3, "0.0 秒"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Utf8(FormatAverage(c.Sum, c.Count, seconds)), c.Shown) << c.Sum << "/" << c.Count;
  }
}

TEST(RecordTexts, AStreakShowsFromTwoInARow) {
  struct TCase {
    int32_t Streak;
    const char* Shown;
  };
  // The sign picks wins or losses, and a magnitude below two shows nothing. INT32_MIN shows
  // 2147483648, so the magnitude is taken without overflowing 32 bits.
  const TCase cases[] = {{3, "現在3連勝中"},
                         {2, "現在2連勝中"},
                         {1, ""},
                         {0, ""},
                         {-1, ""},
                         {-3, "現在3連敗中"},
                         {INT32_MIN, "現在2147483648連敗中"}};
  for (const TCase& c : cases) {
    EXPECT_EQ(Utf8(StreakText(c.Streak)), c.Shown) << c.Streak;
  }
}

TEST(RecordTexts, ThePageReadsEachLabelFromItsTotals) {
  TRecordTotals t{};
  t[kTotalMatches] = 9;
  t[kTotalWins] = 7;
  t[kTotalLongestStreak] = 4;
  // Totals are unsigned, so a losing streak of 3 is stored as the wrapped value of -3. The page
  // reads it back as a signed streak.
  t[kTotalStreak] = static_cast<uint32_t>(-3);
  t[7] = 200;   // shots
  t[8] = 1;     // nice shots
  t[9] = 250;   // special shots: more than all shots (a forged record)
  t[12] = 500;  // holding time
  t[22] = 0;    // no opponent shots
  t[kTotalShotHits] = 100;
  const TRecordPageTexts page = RecordPageTexts(t, true);
  EXPECT_EQ(page.Values[rlTotal], "9");
  EXPECT_EQ(page.Values[rlWinper], ".777");
  EXPECT_EQ(page.Values[rlMaxChain], "4");
  EXPECT_EQ(Utf8(page.Values[rlChain]), "現在3連敗中");
  EXPECT_EQ(page.Values[rlNSper], ".005");
  EXPECT_EQ(page.Values[rlHSper], "1.000");
  // The special shots (250) plus one nice shot exceed the 200 shots, so the difference is negative
  // and clamps to zero.
  EXPECT_EQ(page.Values[rlSper], ".000") << "200 - (250 + 1) is clamped";
  EXPECT_EQ(page.Values[rlBingo], ".500");
  EXPECT_EQ(page.Values[rlBKper], "1.000");
  EXPECT_EQ(Utf8(page.Values[rlBKtime]), "2.5 秒");
  EXPECT_EQ(page.Values[rlAllhit], "1.000");
  EXPECT_EQ(page.Values[rlCaper], ".000");
  const TRecordPageTexts recent = RecordPageTexts(t, false);
  // For recent totals (false), the longest-streak and current-streak labels are left empty.
  EXPECT_EQ(recent.Values[rlMaxChain], "");
  EXPECT_EQ(recent.Values[rlChain], "");
}

TEST(RecordTexts, RecentTotalsSumTheNewestMatchesUpToTheFirstEmptyEntry) {
  TQXGameRecord record{};
  for (int m = 0; m < 3; ++m) {
    record.History[m].Result = m == 1 ? moLost : moWon;
    record.History[m].Lost = static_cast<uint16_t>(m);
    record.History[m].Shots = 10;
    record.History[m].ShotHits = 4;
    record.History[m].OppShots = 5;
  }
  record.History[4].Result = moWon;  // after the empty entry 3: not counted
  struct TCase {
    int32_t Matches;
    uint32_t Counted;
    uint32_t Wins;
    uint32_t Shutouts;
  };
  // Index 0 is the newest entry, and counting stops at the first empty entry (3). Asking for 5 or
  // 1000 matches still counts 3, with wins at 0 and 2. Only entry 0 has Lost 0, so there is one
  // shutout. A count of 0 or -1 sums nothing.
  const TCase cases[] = {{1, 1, 1, 1}, {5, 3, 2, 1},  {100, 3, 2, 1},
                         {0, 0, 0, 0}, {-1, 0, 0, 0}, {1000, 3, 2, 1}};
  for (const TCase& c : cases) {
    const TRecordTotals t = RecentTotals(record, c.Matches);
    EXPECT_EQ(t[kTotalMatches], c.Counted) << c.Matches;
    EXPECT_EQ(t[kTotalWins], c.Wins) << c.Matches;
    EXPECT_EQ(t[kTotalShutouts], c.Shutouts) << c.Matches;
    EXPECT_EQ(t[7], 10 * c.Counted) << "shots";
    EXPECT_EQ(t[kTotalShotHits], 4 * c.Counted);
    EXPECT_EQ(t[22], 5 * c.Counted) << "opponent shots";
    // Recent totals never carry a current streak.
    EXPECT_EQ(t[kTotalStreak], 0u);
  }
}

}  // namespace
}  // namespace qx
