/*
 * Turns a record's totals into the Shift-JIS texts of a record page. WholeTotals or RecentTotals
 * first yields the totals array, and RecordPageTexts then passes each entry through a formatter
 * into the label slot the windows read. Rates clamp their part before dividing and averages floor
 * the sum at 0, so no text shows a negative or oversized value.
 */
#include "online/lobby/record_texts.h"

#include <algorithm>

#include "app/scenes/match/match_record.h"
#include "data/game_text.h"
#include "platform/text_codec.h"

namespace qx {

namespace {

constexpr int64_t kRateScale = 1000;  // three digits after the point
constexpr int32_t kRateDigits = 3;
constexpr int64_t kTenths = 10;
constexpr int32_t kStreakShown = 2;  // a streak shows from two in a row

std::string Sjis(const char* utf8) {
  return platform::Utf8ToCp932(utf8);
}

}  // namespace

std::string FormatCount(uint32_t value, std::string_view suffix) {
  return std::to_string(value) + std::string(suffix);
}

std::string FormatRate(int64_t part, int64_t whole) {
  if (whole <= 0) {
    return ".000";
  }
  // Clamping keeps every rate between .000 and 1.000: a part of 12 over a whole of 9 shows 1.000,
  // and a negative part shows .000.
  part = std::clamp<int64_t>(part, 0, whole);
  if (part == whole) {
    return "1.000";
  }
  // Here part is below whole, so part * 1000 / whole is at most 999 and the division truncates: 7
  // of 9 gives 777, shown as ".777".
  return "." + ZeroPadStr(static_cast<int32_t>(part * kRateScale / whole), kRateDigits);
}

std::string FormatComplementRate(int64_t part, int64_t whole) {
  if (whole <= 0) {
    return "1.000";
  }
  // The complement goes through FormatRate, so 1 of 4 leaves 3 of 4, shown as ".750".
  return FormatRate(whole - std::clamp<int64_t>(part, 0, whole), whole);
}

std::string FormatAverage(int64_t sum, int64_t count, std::string_view suffix) {
  if (count <= 0) {
    return "0.0" + std::string(suffix);
  }
  // The average is taken in truncated tenths: a sum of 25 over 10 gives 25 tenths, shown as "2.5".
  const int64_t tenths = std::max<int64_t>(sum, 0) * kTenths / count;
  // From 100 tenths, an average of 10, the decimal is dropped, so 250 tenths shows as "25".
  if (tenths >= kTenths * kTenths) {
    return std::to_string(tenths / kTenths) + std::string(suffix);
  }
  return std::to_string(tenths / kTenths) + "." + std::to_string(tenths % kTenths) +
         std::string(suffix);
}

std::string StreakText(int32_t streak) {
  if (streak >= kStreakShown) {
    return Sjis("現在") + std::to_string(streak) + Sjis("連勝中");
  }
  if (streak <= -kStreakShown) {
    // The negation runs in 64 bits, so the lowest int32 streak cannot overflow.
    return Sjis("現在") + std::to_string(-int64_t{streak}) + Sjis("連敗中");
  }
  return {};
}

TRecordPageTexts RecordPageTexts(const TRecordTotals& t, bool with_streak) {
  // T widens an entry to 64 bits, so sums such as T(7) + T(22) cannot wrap, and differences may go
  // negative before FormatRate clamps them.
  const auto T = [&t](int i) { return int64_t{t[static_cast<size_t>(i)]}; };
  const std::string seconds = Sjis(" 秒");
  const std::string times = Sjis(" 回");
  TRecordPageTexts page;
  page.WithStreak = with_streak;
  std::array<std::string, rlLabelCount>& v = page.Values;
  v[rlTotal] = FormatCount(t[0]);
  v[rlWin] = FormatCount(t[1]);
  v[rlWinper] = FormatRate(T(1), T(0));
  v[rlStraight] = FormatCount(t[4]);
  if (with_streak) {
    v[rlMaxChain] = FormatCount(t[2]);
    v[rlChain] = StreakText(static_cast<int32_t>(t[3]));
  }
  v[rlKill] = FormatCount(t[5]);
  v[rlDeath] = FormatCount(t[6]);
  v[rlBKper] = FormatRate(T(7), T(7) + T(22));
  v[rlBingo] = FormatRate(T(27), T(7));
  v[rlSper] = FormatRate(T(7) - (T(9) + T(8)), T(7));
  v[rlHSper] = FormatRate(T(9), T(7));
  v[rlNSper] = FormatRate(T(8), T(7));
  v[rlGSper] = FormatRate(T(10), T(7));
  v[rlJSper] = FormatRate(T(11), T(7));
  v[rlBKtime] = FormatAverage(T(12), T(7), seconds);
  v[rlPa] = FormatAverage(T(13), T(7), times);
  v[rlEnIntcpt] = FormatCount(t[21], times);
  v[rlIntcpt] = FormatCount(t[14], times);
  v[rlAllhit] = FormatComplementRate(T(16), T(22));
  v[rlShit] = FormatComplementRate(T(16) - (T(18) + T(17)), T(22) - (T(24) + T(23)));
  v[rlHShit] = FormatComplementRate(T(18), T(24));
  v[rlNShit] = FormatComplementRate(T(17), T(23));
  v[rlGShit] = FormatComplementRate(T(19), T(25));
  v[rlJShit] = FormatComplementRate(T(20), T(26));
  v[rlCaper] = FormatRate(T(15), T(22));
  v[rlDgper] = FormatRate(T(22) - (T(15) + T(16)), T(22));
  return page;
}

TRecordTotals WholeTotals(const TQXGameRecord& record) {
  TRecordTotals totals{};
  std::copy(std::begin(record.Totals), std::end(record.Totals), totals.begin());
  return totals;
}

TRecordTotals RecentTotals(const TQXGameRecord& record, int32_t matches) {
  uint32_t sums[kTotalCount]{};
  // The match count is clamped to the History size: a negative count gives all-zero totals, and a
  // too-large one sums the whole history.
  const int32_t kept =
      std::clamp<int32_t>(matches, 0, static_cast<int32_t>(std::size(record.History)));
  for (int32_t m = 0; m < kept; ++m) {
    const TQXMatchResult& result = record.History[m];
    // The first empty entry ends the history, and nothing after it is summed.
    if (result.Result == moNone) {
      break;
    }
    ++sums[kTotalMatches];
    sums[kTotalWins] += result.Result == moWon ? 1 : 0;
    sums[kTotalShutouts] += result.Lost == 0 ? 1 : 0;
    AddResultWords(sums, result);
  }
  TRecordTotals totals{};
  std::copy(std::begin(sums), std::end(sums), totals.begin());
  return totals;
}

}  // namespace qx
