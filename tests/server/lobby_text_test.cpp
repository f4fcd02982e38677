// The lobby's value helpers: line breaks removed, cuts on character boundaries,
// integers read strictly.
#include "lobby_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace qxlobby {
namespace {

constexpr std::int64_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();

TEST(StripLineBreaks, RemovesCarriageReturnLineFeedAndNul) {
  EXPECT_EQ(StripLineBreaks(std::string("a\rb\nc\0d", 7)), "abcd");
  EXPECT_EQ(StripLineBreaks("\r\n"), "");
  EXPECT_EQ(StripLineBreaks("key=value"), "key=value");
}

struct TCutCase {
  const char* What;
  std::string Text;
  std::size_t Max;
  std::string Expected;
};

TEST(CutShiftJis, NeverSplitsADoubleByteCharacter) {
  const std::string kA = "\x82\xA0";    // a double-byte character, low lead byte
  const std::string kKan = "\xE4\xBA";  // a double-byte character, high lead byte
  const TCutCase kCases[] = {
      {"short text stays", "abc", 8, "abc"},
      {"single bytes cut anywhere", "abcdef", 4, "abcd"},
      {"a cut inside a character drops it", "a" + kA + kA, 4, "a" + kA},
      {"a cut after a character keeps it", kA + kA, 4, kA + kA},
      {"high lead bytes count too", "a" + kKan, 2, "a"},
      {"half-width katakana is one byte", "\xB1\xB2\xB3", 2, "\xB1\xB2"},
      {"a lead byte at the end is kept when it fits", "ab\x82", 4, "ab\x82"},
      {"nothing fits in zero", "abc", 0, ""},
  };
  for (const TCutCase& c : kCases) {
    EXPECT_EQ(std::string(CutShiftJis(c.Text, c.Max)), c.Expected) << c.What;
  }
}

struct TNumberCase {
  const char* Text;
  std::int64_t Min;
  std::int64_t Max;
  TNumberError Error;
  std::int64_t Value;
};

TEST(ParseInteger, AcceptsPlainDecimalsInRangeOnly) {
  const TNumberCase kCases[] = {
      {"0", 0, kMaxU32, TNumberError::kNone, 0},
      {"4294967295", 0, kMaxU32, TNumberError::kNone, kMaxU32},
      {"-1", -1, kMaxU32, TNumberError::kNone, -1},
      {"4294967296", 0, kMaxU32, TNumberError::kOutOfRange, 0},
      {"-1", 0, kMaxU32, TNumberError::kOutOfRange, 0},
      {"", 0, kMaxU32, TNumberError::kEmpty, 0},
      {"123456789012", 0, kMaxU32, TNumberError::kTooLong, 0},
      {"99999999999999999999999", 0, kMaxU32, TNumberError::kTooLong, 0},
      {"12a", 0, kMaxU32, TNumberError::kNotANumber, 0},
      {" 12", 0, kMaxU32, TNumberError::kNotANumber, 0},
      {"12 ", 0, kMaxU32, TNumberError::kNotANumber, 0},
      {"+12", 0, kMaxU32, TNumberError::kNotANumber, 0},
      {"0x10", 0, kMaxU32, TNumberError::kNotANumber, 0},
      {"-", -1, kMaxU32, TNumberError::kNotANumber, 0},
      {"1e3", 0, kMaxU32, TNumberError::kNotANumber, 0},
  };
  for (const TNumberCase& c : kCases) {
    const TParsedNumber parsed = ParseInteger(c.Text, c.Min, c.Max);
    EXPECT_EQ(parsed.Result.error, c.Error) << c.Text;
    EXPECT_EQ(parsed.Result.reason.empty(), c.Error == TNumberError::kNone) << c.Text;
    if (c.Error == TNumberError::kNone) {
      EXPECT_EQ(parsed.Value, c.Value) << c.Text;
    }
  }
}

TEST(ClockText, ShowsTheTimeOfDay) {
  constexpr std::int64_t kMsPerSecond = 1000;
  constexpr std::int64_t kOneDayOneHourTwoMinutesThreeSeconds = 86400 + 3600 + 120 + 3;
  EXPECT_EQ(ClockText(kOneDayOneHourTwoMinutesThreeSeconds * kMsPerSecond), "01:02:03");
  EXPECT_EQ(ClockText(0), "00:00:00");
  EXPECT_EQ(ClockText(-kMsPerSecond), "23:59:59");
}

}  // namespace
}  // namespace qxlobby
