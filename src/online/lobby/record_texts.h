// The texts of a record page in the lobby and room windows: counts, rates,
// averages and the streak, from 46 totals laid out like a player record's
// Totals. Arithmetic runs in 64 bits and every part is clamped into 0..whole,
// so totals from a peer can neither overflow nor show a negative rate.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/game_record.h"

namespace qx {

using TRecordTotals = std::array<uint32_t, kTotalCount>;

// value + suffix: "25", "3 回".
std::string FormatCount(uint32_t value, std::string_view suffix = {});
// part of whole as ".777", "1.000"; whole <= 0 gives ".000".
std::string FormatRate(int64_t part, int64_t whole);
// what part leaves of whole: whole <= 0 gives "1.000", part = whole ".000".
std::string FormatComplementRate(int64_t part, int64_t whole);
// sum per count with one decimal below 10 ("2.5 秒"), whole from 10 on ("25 秒");
// count 0 gives "0.0" + suffix.
std::string FormatAverage(int64_t sum, int64_t count, std::string_view suffix);
// "現在3連勝中" from 2 wins in a row, "現在3連敗中" from 2 losses, else empty.
std::string StreakText(int32_t streak);

// The value labels of a record page, in the order the windows lay them out.
enum TRecordLabel : int {
  rlTotal,
  rlWin,
  rlWinper,
  rlStraight,
  rlMaxChain,
  rlChain,
  rlKill,
  rlDeath,
  rlBKper,
  rlBingo,
  rlSper,
  rlHSper,
  rlNSper,
  rlGSper,
  rlJSper,
  rlBKtime,
  rlPa,
  rlEnIntcpt,
  rlIntcpt,
  rlAllhit,
  rlShit,
  rlHShit,
  rlNShit,
  rlGShit,
  rlJShit,
  rlCaper,
  rlDgper,
  rlLabelCount,
};

struct TRecordPageTexts {
  std::array<std::string, rlLabelCount> Values;  // Shift-JIS
  bool WithStreak = true;  // the longest streak and the streak are shown (whole record)
};

// The page of totals; without the streak, the longest-streak and streak labels stay empty.
TRecordPageTexts RecordPageTexts(const TRecordTotals& totals, bool with_streak);

// The whole record's totals.
TRecordTotals WholeTotals(const TQXGameRecord& record);
// The newest `matches` history entries summed (stopping at the first empty
// one): matches, wins, shut-outs and the word sums; streaks stay 0.
TRecordTotals RecentTotals(const TQXGameRecord& record, int32_t matches);

}  // namespace qx
