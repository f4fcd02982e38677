#include "platform/text_codec.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCodecTest, KanaKanjiAndWindowsExtensionsRoundTrip) {
  struct Case {
    const char* utf8;
    const char* cp932;
  };
  const Case cases[] = {
      {"ABC 123", "ABC 123"},
      {"ぁん", "\x82\x9f\x82\xf1"},
      {"ァヴ", "\x83\x40\x83\x94"},
      {"秒", "\x95\x62"},
      {"が見つかりません", "\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
      {"ｱ", "\xb1"},       // half-width katakana, one byte
      {"①", "\x87\x40"},   // a Windows extension (NEC row 13)
      {"～", "\x81\x60"},  // full-width tilde, the Windows mapping
      {"髙", "\xfb\xfc"},  // an IBM extension kanji
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
    EXPECT_EQ(platform::Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
  }
}

TEST(TextCodecTest, BadBytesAreReplacedAndConversionGoesOn) {
  const std::string replacement = "\xEF\xBF\xBD";
  // A lead byte with a trail that cannot follow it, an undefined byte, and a
  // lead byte cut off at the end.
  EXPECT_EQ(platform::Cp932ToUtf8("A\x81\x20"
                                  "B"),
            "A" + replacement + " B");
  EXPECT_EQ(platform::Cp932ToUtf8("\xa0"
                                  "C"),
            replacement + "C");
  EXPECT_EQ(platform::Cp932ToUtf8("D\x82"), "D" + replacement);

  // A character CP932 lacks becomes one "?", a broken UTF-8 byte one "?" each.
  EXPECT_EQ(platform::Utf8ToCp932("x\xF0\x9F\x98\x80y"), "x?y");
  EXPECT_EQ(platform::Utf8ToCp932("\xFF"
                                  "a\xE3"
                                  "b"),
            "?a?b");
}

}  // namespace
