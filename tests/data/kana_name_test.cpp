/*
 * Checks the table of name characters and the conversion between Shift-JIS (CP932) name text and
 * arrays of eight one-byte codes, where each code is an index into that table. Entries are
 * compared through platform::Cp932ToUtf8, so the expected characters can be written in UTF-8.
 */
#include "data/kana_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/text_codec.h"

namespace {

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
  // Indices 228 through 255 all hold the same character, so only the first 229 entries are
  // expected to be distinct.
  std::set<std::string> distinct(table.begin(), table.begin() + 229);
  EXPECT_EQ(distinct.size(), 229u);
  for (const char* absent : {"ゐ", "ゑ", "ヰ", "ヱ"}) {
    EXPECT_EQ(distinct.count(platform::Utf8ToCp932(absent)), 0u) << absent;
  }
}

TEST(KanaNameTest, CodesAndNames) {
  const std::string name = platform::Utf8ToCp932("ぁアＡ★ー");
  // Each two-byte character becomes its table index; ア gives 83 because ァ sits at 82. Positions
  // past the name stay 0.
  const std::array<uint8_t, 8> code = qx::KanaNameToCode(name);
  EXPECT_EQ(code, (std::array<uint8_t, 8>{1, 83, 164, 228, 226, 0, 0, 0}));
  // The second argument is the last code index to include: 4 gives five characters, and 5 adds
  // code 0, the full-width space.
  EXPECT_EQ(qx::KanaCodeToName(code, 4), name);
  EXPECT_EQ(platform::Cp932ToUtf8(qx::KanaCodeToName(code, 5)), "ぁアＡ★ー　");

  // Unknown characters give 0; the text is read in whole byte pairs only;
  // at most 8 characters.
  EXPECT_EQ(qx::KanaNameToCode(platform::Utf8ToCp932("漢ぁ") + "\x82"),
            (std::array<uint8_t, 8>{0, 1, 0, 0, 0, 0, 0, 0}));
  // The eighth character still converts, and the array has no room for the ninth.
  EXPECT_EQ(qx::KanaNameToCode(platform::Utf8ToCp932("ぁぁぁぁぁぁぁぁぁ"))[7], 1);

  // last beyond 7 (or below 0) is clamped.
  EXPECT_EQ(qx::KanaCodeToName(code, 99).size(), 16u);
  EXPECT_EQ(qx::KanaCodeToName(code, -3).size(), 2u);

  const std::array<uint8_t, 8> empty{};
  // Whichever argument holds the codes, the result spells those codes up to the given index.
  EXPECT_EQ(qx::KanaCodePairToName(code, empty, 0), qx::KanaNameTable()[1]);
  EXPECT_EQ(qx::KanaCodePairToName(empty, code, 1), qx::KanaCodeToName(code, 1));
}

}  // namespace
