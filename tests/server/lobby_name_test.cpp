// The rules for a lobby name on their own: what is refused, and which names are one name.
#include "lobby_name.h"

#include <gtest/gtest.h>

#include <string>

#include "cp932_text.h"

namespace qxlobby {
namespace {

// A name as the game sends it: Shift-JIS, written here in UTF-8.
std::string Sjis(const char* utf8) {
  // EncodeCp932 turns the UTF-8 literal into the bytes the game sends, so each case can be written
  // readably.
  return EncodeCp932(utf8);
}

struct TRefusalCase {
  const char* What;
  // Some cases give raw bytes instead, where a tab, an escape or bytes that do not decode are
  // wanted exactly as they stand.
  std::string Name;  // Shift-JIS
  // kNone marks a name the check accepts.
  TNameError Expect;
};

// The accepted cases show that a space, a mark or a notice's word on its own does not get a name
// refused. The refused ones put a mark between spaces, or spell out a whole notice, whether it is
// spaced out, written in half-width kana or written with look-alike kanji.
const TRefusalCase kRefusals[] = {
    {"a plain name", Sjis("Alice"), TNameError::kNone},
    {"a Japanese name", Sjis("あかね"), TNameError::kNone},
    {"a space inside", Sjis("Ali ce"), TNameError::kNone},
    {"a mark without spaces", Sjis("A>B"), TNameError::kNone},
    {"the game's own wave dash", Sjis("～あかね～"), TNameError::kNone},
    {"an NEC circled digit", Sjis("Alice①"), TNameError::kNone},
    {"an angle bracket apart", Sjis("A〉B"), TNameError::kNone},
    {"a notice's word alone", Sjis("ログイン"), TNameError::kNone},
    {"a chat line", Sjis("Alice > my room pass is 1234, join"), TNameError::kChatMark},
    {"an angle bracket for the mark", Sjis("Alice 〉 hi"), TNameError::kChatMark},
    {"a double angle bracket for the mark", Sjis("Alice 》 hi"), TNameError::kChatMark},
    {"a much-greater sign for the mark", Sjis("Alice ≫ hi"), TNameError::kChatMark},
    {"the game's own echo of a line", Sjis("Alice >> hi"), TNameError::kChatMark},
    {"a private-use character (the first user-defined code)", "Alice\xf0\x40",
     TNameError::kPrivateUse},
    {"a logout notice", Sjis("Bob さんがログアウトしました"), TNameError::kNotice},
    {"a login notice without its space", Sjis("Bobさんがログインしました"), TNameError::kNotice},
    {"a notice spaced out", Sjis("Bob さん が ログアウト しました"), TNameError::kNotice},
    {"a notice in half-width kana", Sjis("Bob さんがﾛｸﾞｱｳﾄしました"), TNameError::kNotice},
    {"a notice with kanji for kana", Sjis("Bob さんが口グアウ卜しました"), TNameError::kNotice},
    {"a chat mark of full-width characters", Sjis("Alice　＞　hi"), TNameError::kChatMark},
    {"a chat mark with two spaces", Sjis("Alice  >  hi"), TNameError::kChatMark},
    {"a trailing space", Sjis("Alice "), TNameError::kEdgeSpace},
    {"a leading space", Sjis(" Alice"), TNameError::kEdgeSpace},
    {"a trailing full-width space", Sjis("Alice　"), TNameError::kEdgeSpace},
    {"a full-width space alone", Sjis("　"), TNameError::kEdgeSpace},
    {"a space alone", " ", TNameError::kEdgeSpace},
    {"a tab", "Alice\t", TNameError::kControl},
    {"an escape inside",
     "Al\x1b"
     "ice",
     TNameError::kControl},
    {"a delete", "Alice\x7f", TNameError::kControl},
    {"a lead byte without its second", "Alice\x82", TNameError::kUndecodable},
    {"a row Shift-JIS does not have", "\x85\x40", TNameError::kUndecodable},
};

// A refused name must come with an empty key and an accepted one with a non-empty key, so the key
// alone shows whether a name was taken.
TEST(LobbyName, RefusesWhatBreaksTheRulesAndTakesTheRest) {
  for (const TRefusalCase& c : kRefusals) {
    const TNameCheck check = CheckName(c.Name);
    EXPECT_EQ(check.Result.error, c.Expect) << c.What;
    EXPECT_EQ(check.Key.empty(), c.Expect != TNameError::kNone) << c.What;
  }
}

struct TSameCase {
  const char* What;
  const char* First;  // UTF-8, sent in Shift-JIS
  const char* Second;
  bool Same;
};

// Names fold together across case, width, spacing, circled digits, look-alike Cyrillic and Greek
// letters, separate or half-width voicing marks, kana against the kanji they resemble, and digits
// standing for letters. The false cases keep hiragana apart from katakana, keep a voicing mark
// after a Latin letter, and keep a space where the other name has none.
const TSameCase kSameCases[] = {
    {"case", "Alice", "ALICE", true},
    {"full-width letters", "Alice", "Ａｌｉｃｅ", true},
    {"full-width and lower case", "ALICE", "ａｌｉｃｅ", true},
    {"half-width katakana", "アリス", "ｱﾘｽ", true},
    {"a circled digit", "Alice1", "Alice①", true},
    {"a full-width space inside", "Ali ce", "Ali　ce", true},
    {"two spaces inside", "Ali ce", "Ali  ce", true},
    {"a Cyrillic A", "ALICE", "АＬＩＣＥ", true},
    {"a Greek A", "ALICE", "ΑＬＩＣＥ", true},
    {"a Cyrillic C", "ALICE", "ＡＬＩСＥ", true},
    {"a voicing mark of its own", "ガンマ", "カ゛ンマ", true},
    {"a half-voicing mark of its own", "パン", "ハ゜ン", true},
    {"a half-width voicing mark", "ガンマ", "ｶﾞﾝﾏ", true},
    {"a kana and the kanji it looks like", "カロ", "力口", true},
    {"a zero for an o", "Bob", "B0B", true},
    {"a one for an l", "Alice", "A1ice", true},
    {"a voicing mark after a letter", "A゛", "A", false},
    {"a space more", "Alice", "Ali ce", false},
    {"another letter", "Alice", "Alica", false},
    {"hiragana and katakana", "ありす", "アリス", false},
};

// Each name goes through Sjis first, so the check sees the bytes the game would send.
TEST(LobbyName, NamesThatReadTheSameHaveOneKey) {
  for (const TSameCase& c : kSameCases) {
    const TNameCheck first = CheckName(Sjis(c.First));
    const TNameCheck second = CheckName(Sjis(c.Second));
    // Keys are compared only for accepted names; a refused pair would both have empty keys and
    // compare equal.
    ASSERT_TRUE(first.Result.ok() && second.Result.ok()) << c.What;
    EXPECT_EQ(first.Key == second.Key, c.Same) << c.What;
  }
}

// The decoding is the game's CP932: "～" (0x8160) and the NEC row (0x87) read, where a plain
// Shift_JIS decoder would refuse or change them.
TEST(LobbyName, DecodesAsTheGameDoes) {
  const TDecoded wave = DecodeCp932("\x81\x60");
  ASSERT_TRUE(wave.Result.ok());
  EXPECT_EQ(wave.Utf8, "～");  // U+FF5E, the full-width tilde
  const TDecoded circled = DecodeCp932("\x87\x40");
  ASSERT_TRUE(circled.Result.ok());
  EXPECT_EQ(circled.Utf8, "①");
  // A lead byte with no second byte after it is refused, not dropped or replaced.
  EXPECT_FALSE(DecodeCp932("\x82").Result.ok());
}

}  // namespace
}  // namespace qxlobby
