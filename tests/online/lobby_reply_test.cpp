// The lobby script's answer as the client reads it: after the marker, exact
// keys, the first of two equal keys, and numbers that are whole and in range
// or else absent.
#include "online/lobby/lobby_reply.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qx {
namespace {

constexpr int32_t kNoList = -1;

// Each text lacks the three-character marker (even "@@" is one short), so every one, the empty
// string included, must come back as kNoMarker with a non-empty reason.
TEST(LobbyReply, WithoutTheMarkerItIsNoAnswer) {
  for (const char* text : {"", "err=0\nlognum=3", "@@", "<html>502 Bad Gateway</html>"}) {
    const TLobbyReplyRead read = ReadLobbyReply(text);
    EXPECT_EQ(read.error, TLobbyReplyError::kNoMarker) << text;
    EXPECT_FALSE(read.reason.empty());
  }
}

TEST(LobbyReply, KeysAreReadAfterTheFirstMarkerOnly) {
  struct TCase {
    const char* Name;
    std::string Text;
    const char* Key;
    std::optional<std::string> Value;
  };
  // Example: in "lognum=5@@@\nerr=0" the pair lognum=5 sits before the marker, so Find("lognum")
  // is absent while err is read.
  const TCase cases[] = {
      {"text before the marker is dropped", "err=9\nqxlobby\n@@@\nerr=0\n", "err", "0"},
      {"a key before the marker is not read", "lognum=5@@@\nerr=0", "lognum", std::nullopt},
      {"a second marker is part of a value", "@@@\nmsg=a@@@b\n", "msg", "a@@@b"},
      {"the first of two equal keys counts", "@@@\nlognum=2\nlognum=500\n", "lognum", "2"},
      {"keys are exact: case", "@@@\nERR=0\n", "err", std::nullopt},
      {"keys are exact: no prefix match", "@@@\nst10=4\n", "st1", std::nullopt},
      {"keys are exact: spaces belong to the key", "@@@\n err=0\n", "err", std::nullopt},
      {"a value keeps its own equals signs", "@@@\nmsg=a=b\n", "msg", "a=b"},
      {"an empty value is present", "@@@\nrpass0=\n", "rpass0", ""},
      {"CR LF line ends", "@@@\r\nerr=0\r\nmsg=hi\r\n", "msg", "hi"},
      {"a lone CR ends a line too", "@@@\rmsg=hi\rlognum=500", "msg", "hi"},
      {"a CR inside a value ends its line as LF does", "@@@\nmsg=a\rlognum=7\n", "lognum", "7"},
      {"a line without equals says nothing", "@@@\nerr\nerr=0\n", "err", "0"},
      {"a NUL stays inside its value", std::string("@@@\nmsg=a\0b\n", 11), "msg",
       std::string("a\0b", 3)},
  };
  for (const TCase& c : cases) {
    const TLobbyReplyRead read = ReadLobbyReply(c.Text);
    // ASSERT ends the whole test at the first case without the marker, since its Reply would hold
    // nothing to check.
    ASSERT_TRUE(read.ok()) << c.Name;
    const std::optional<std::string_view> value = read.Reply.Find(c.Key);
    // Presence is compared apart from the value, so an empty value ("rpass0=") is told from a
    // missing key.
    EXPECT_EQ(value.has_value(), c.Value.has_value()) << c.Name;
    if (value && c.Value) {
      EXPECT_EQ(std::string(*value), *c.Value) << c.Name;
    }
  }
}

TEST(LobbyReply, NumbersAreWholeAndInRangeOrAbsent) {
  struct TCase {
    const char* Value;
    std::optional<int32_t> Number;
  };
  // Only an optional '-' followed by ASCII digits that fit int32 reads; 2147483648 is INT32_MAX +
  // 1, so it is absent rather than wrapped.
  const TCase cases[] = {
      {"0", 0},
      {"57", 57},
      {"-1", kNoList},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5x", std::nullopt},
      {"0x10", std::nullopt},
      {"--1", std::nullopt},
      {"1e3", std::nullopt},
      {"\xef\xbc\x95", std::nullopt},  // a full-width digit
  };
  for (const TCase& c : cases) {
    // Each value becomes the only line after the marker, so a failed parse can come from the value
    // alone.
    const TLobbyReplyRead read = ReadLobbyReply(std::string("@@@\nlognum=") + c.Value + "\n");
    EXPECT_EQ(read.Reply.Number("lognum"), c.Number) << '"' << c.Value << '"';
  }
  // A missing key gives nullopt, the same as a value that does not parse.
  EXPECT_EQ(ReadLobbyReply("@@@\n").Reply.Number("lognum"), std::nullopt);
}

// A long answer is read in one pass and only so far: the lines after the bound say nothing.
TEST(LobbyReply, AHugeAnswerIsReadUpToItsLineBound) {
  std::string text = "@@@\nerr=0\n";
  // Four times the line bound, each line about 40 bytes, so "late" lies far past it; x100 is the
  // 102nd line after the marker and is found only while kMaxLines is larger.
  for (size_t i = 0; i < TLobbyReply::kMaxLines * 4; ++i) {
    text += "x" + std::to_string(i) + "=" + std::string(32, 'v') + "\n";
  }
  text += "late=1\n";
  const TLobbyReplyRead read = ReadLobbyReply(text);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.Reply.Text("err"), "0");
  EXPECT_TRUE(read.Reply.Find("x100").has_value());
  EXPECT_FALSE(read.Reply.Find("late").has_value());
  // The bound counts lines, not bytes: one value of 1 << 20 = 1,048,576 bytes with no closing
  // newline still comes back whole.
  const std::string one_line = "@@@\nmsg=" + std::string(1 << 20, 'a');
  EXPECT_EQ(ReadLobbyReply(one_line).Reply.Text("msg").size(), size_t{1} << 20);
}

}  // namespace
}  // namespace qx
