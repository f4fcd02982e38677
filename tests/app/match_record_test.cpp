// A finished match folded into a record whose totals sit at the ends of their
// fields (a record file anyone can rewrite and redigest): every count stops
// at its end instead of overflowing or wrapping round.
#include "app/scenes/match/match_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace qx {
namespace {

constexpr uint32_t kTop = std::numeric_limits<uint32_t>::max();

TQXMatchResult Result(TMatchOutcome outcome) {
  TQXMatchResult r{};
  r.Result = outcome;
  r.KnockedOut = 0xFFFF;
  r.Shots = 0xFFFF;
  r.ShotHits = 0xFFFF;
  r.OppJumpShots = 0xFFFF;
  return r;
}

TEST(MatchRecordTest, StreaksStopAtTheEndsOfTheirRange) {
  struct TCase {
    int32_t Before;
    TMatchOutcome Outcome;
    int32_t After;
  };
  const TCase cases[] = {
      {std::numeric_limits<int32_t>::max(), moWon, std::numeric_limits<int32_t>::max()},
      {std::numeric_limits<int32_t>::min(), moLost, std::numeric_limits<int32_t>::min()},
      {std::numeric_limits<int32_t>::min(), moWon, 1},
      {std::numeric_limits<int32_t>::max(), moLost, -1},
      {std::numeric_limits<int32_t>::max(), moDraw, std::numeric_limits<int32_t>::max()},
  };
  const TQXGameRecord opponent{};
  for (const TCase& c : cases) {
    TQXGameRecord r{};
    SetStreak(r, c.Before);
    ApplyMatchToRecord(r, Result(c.Outcome), opponent);
    EXPECT_EQ(GetStreak(r), c.After) << c.Before << " " << c.Outcome;
    if (c.Outcome == moWon) {
      EXPECT_EQ(r.Totals[kTotalLongestStreak], static_cast<uint32_t>(c.After));
    }
  }
}

TEST(MatchRecordTest, TotalsStopAtTheTopOfTheirField) {
  TQXGameRecord r{};
  for (uint32_t& t : r.Totals) {
    t = kTop - 1;
  }
  const TQXGameRecord opponent{};
  for (int i = 0; i < 2; ++i) {
    ApplyMatchToRecord(r, Result(moWon), opponent);
  }
  for (const int total :
       {int{kTotalMatches}, int{kTotalWins}, int{kTotalShutouts}, 5, 7, int{kTotalShotHits}, 26}) {
    EXPECT_EQ(r.Totals[total], kTop) << "total " << total;
  }
}

}  // namespace
}  // namespace qx
