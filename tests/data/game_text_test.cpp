/*
 * Checks the text helpers: ZeroPadStr keeps the last digits of a value zero-padded, MicrosecText
 * prints microseconds as seconds with three fraction digits, and ProgressDots draws a ten-mark bar
 * with its count clamped to 0..10.
 */
#include "data/game_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_codec.h"

namespace {

TEST(TextTest, NumberTexts) {
  struct Pad {
    int32_t v, digits;
    const char* text;
  };
  // For example, 1500 at three digits keeps "500", -42 gives "000", non-positive widths give empty
  // text, and a width of 11 gives the bare number.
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
  // 4294967295 is the largest 32-bit unsigned value: 4294 seconds and 967 milliseconds.
  EXPECT_EQ(qx::MicrosecText(4294967295u), "( 4294.967" + seconds);
  EXPECT_EQ(platform::Cp932ToUtf8(qx::MicrosecText(2250000)), "( 2.250秒 )");

  EXPECT_EQ(qx::ProgressDots(0), "..........");
  EXPECT_EQ(qx::ProgressDots(3), "!!!.......");
  EXPECT_EQ(qx::ProgressDots(10), "!!!!!!!!!!");
  EXPECT_EQ(qx::ProgressDots(11), "!!!!!!!!!!");
  EXPECT_EQ(qx::ProgressDots(-1), "..........");
}

}  // namespace
