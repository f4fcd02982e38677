/*
 * Checks how battle message lines are prepared and split, and how TBtlMsg loads its text file from
 * the program folder, keeping the loaded lines when a reload finds the file gone.
 */
#include "data/btl_msg.h"

#include <gtest/gtest.h>

#include "data/game_text.h"
#include "data/support/data_tables_fixture.h"

namespace qx {
namespace {

using Lines = std::vector<std::string>;

TEST(BtlMsg, PrepareDropsCommentsAndEndsLinesButTheLast) {
  struct Case {
    Lines in;
    Lines out;
  };
  // For {"/c", "AB", "/c2"}, the leading "/c" is dropped, "AB" gains "\e" and the final "/c2"
  // stays unchanged; a lone line, as in {"x"}, still gains "\e".
  const Case cases[] = {
      {{"/c", "AB", "/c2"}, {"AB\\e", "/c2"}},
      {{"x"}, {"x\\e"}},
      {{"/only"}, {}},
      {{"/c", "text"}, {"text"}},  // the text line is already the last one
      {{}, {}},
      {{"", "a", "b"}, {"\\e", "a\\e", "b"}},
      {{"/a", "/b", "/c"}, {"/c"}},
  };
  for (const Case& c : cases) {
    Lines lines = c.in;
    PrepareMsgLines(lines);
    EXPECT_EQ(lines, c.out) << (c.in.empty() ? "(empty)" : c.in[0]);
  }
}

TEST(BtlMsg, SplitLinesAtEveryLineEnd) {
  const auto split = [](std::string_view text) {
    const std::vector<std::string_view> views = SplitTextLines(text);
    return Lines(views.begin(), views.end());
  };
  // "\r\n", "\r" and "\n" each end a line, and a trailing line end adds no empty line, so "\n\n"
  // gives two empty lines.
  EXPECT_EQ(split("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(split("a\r\n"), (Lines{"a"}));
  EXPECT_EQ(split("\n\n"), (Lines{"", ""}));
  EXPECT_EQ(split("a\n\r\nb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(split(""), Lines{});
}

TEST(BtlMsg, LoadsTheFileOnceAndKeepsItWhenItDisappears) {
  testing_tables::ScratchProgramFolder folder;
  {
    TBtlMsg none;  // no file at start: an empty list, nothing to step
    EXPECT_TRUE(none.Lines().empty());
    none.Player(0).Active = 1;
    none.Player(0).Step();
    EXPECT_EQ(none.Player(0).Finished, 1);
  }
  const std::string text = "/comment\r\n\x82\x60\x82\x61\r\n/last\r\n";
  folder.Write("data/qxmsg.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
  TBtlMsg msg;
  const Lines expected{"\x82\x60\x82\x61\\e", "/last"};
  EXPECT_EQ(msg.Lines(), expected);
  msg.Slots[5] = 1;
  msg.LastRequest = 3;
  std::filesystem::remove(folder.Path() / "data/qxmsg.txt");
  // Reload clears Slots and LastRequest but keeps the lines already prepared.
  msg.Reload();
  EXPECT_EQ(msg.Lines(), expected);  // no second "\e"
  EXPECT_EQ(msg.Slots[5], 0);
  EXPECT_EQ(msg.LastRequest, 0);
  msg.QueueBtlMsg(1, "name");
  EXPECT_EQ(msg.Player(1).Active, 0);
}

}  // namespace
}  // namespace qx
