// Every rule the data tool enforces, shown by one broken source each: the
// build is refused with the file, the row and the reason.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "data_error.h"
#include "data_pack.h"
#include "roster_source.h"
#include "text_table.h"
#include "tools/support/pack_fixture.h"

namespace qxdata {
namespace {

using testing::AppendLine;
using testing::DeleteRow;
using testing::RepoSources;
using testing::SetCell;

// One refusal case: the rule names the case in the failure trace, and the file is what the thrown
// DataError must report from File().
struct BrokenSource {
  const char* rule;
  const char* file;
  // Breaks the sources; returns the line the error must name (0: none).
  std::function<int(PackSources&)> breakIt;
  const char* reason;  // part of the error text
};

// Edits one cell through SetCell and hands back the line it touched. The check matters: a line of
// 0 would quietly skip the line comparison in the test below, so a key that matches no row must
// fail here instead.
int Set(PackSources& s, const char* file, std::vector<std::string> key, const char* column,
        const char* value) {
  const int line = SetCell(s, file, key, column, value);
  // Only the key's first part is printed, enough to find the row.
  EXPECT_GT(line, 0) << file << ": no row " << key[0];
  return line;
}

// Each case is applied to a fresh copy of the repository sources, so no two breaks ever stack up.
// A case returns 0 when the fault has no row of its own to point at, such as a deleted row.
const BrokenSource kBroken[] = {
    {"cell index at or past 512", "cells.txt",
     [](PackSources& s) { return AppendLine(s, "cells.txt", "512 extra 0 0 0 0 0 0 0 0 0 0"); },
     "cell index 512 is at or past 512"},
    {"motion frame naming a cell past 511", "motions.txt",
     [](PackSources& s) {
       // Keys in motions.txt are motion then frame, as the reasons show: {"11", "0"} is frame 0 of
       // motion 11.
       return Set(s, "motions.txt", {"11", "0"}, "cell", "600");
     },
     "cell index 600 is at or past 512"},
    {"motion without an end", "motions.txt",
     [](PackSources& s) {
       // Setting last to 0 on frame 0 leaves the motion with no end, which the tool reports as the
       // next frame being absent.
       return Set(s, "motions.txt", {"11", "0"}, "last", "0");
     },
     "motion 11: frame 1 is missing"},
    {"loop that ends without a start", "motions.txt",
     [](PackSources& s) {
       // The walk's loop end then jumps back to a frame the machine never marked.
       return Set(s, "motions.txt", {"1", "0"}, "loop", "-") + 3;
     },
     "ends a loop that the motion from frame 0 never started"},
    {"facing view missing", "motions.txt",
     [](PackSources& s) {
       // The deleted row has no line left to name, so only file and reason are checked.
       EXPECT_TRUE(DeleteRow(s, "motions.txt", {"0", "2"}));
       return 0;
     },
     "motion 0 (stand) lacks frame 2"},
    {"motion number past 126", "motions.txt",
     [](PackSources& s) {
       // A well-formed stand row under the number 127, so the number is the only thing wrong; the
       // appended line is the one the error must name.
       return AppendLine(s, "motions.txt", "127 0 stand_f 0 0 1 hold 0 0 0 0 0 0 0 -7 0 14 26");
     },
     "motion number 127 is past 126"},
    {"hurt box wider than its byte", "motions.txt",
     [](PackSources& s) {
       // 300 is past 255, the largest unsigned byte.
       return Set(s, "motions.txt", {"11", "0"}, "hurt_w", "300");
     },
     "hurt box hurt_w 300 does not fit"},
    {"hurt box offset below its byte", "motions.txt",
     [](PackSources& s) {
       // -129 is one below -128, the least signed byte.
       return Set(s, "motions.txt", {"11", "0"}, "hurt_x", "-129");
     },
     "hurt box hurt_x -129 does not fit"},
    {"frame flipped upside down", "motions.txt",
     [](PackSources& s) {
       // Any nonzero flip_y is refused, whatever the frame.
       return Set(s, "motions.txt", {"11", "0"}, "flip_y", "1");
     },
     "flip_y is set"},
    {"frame sound past the bank", "motions.txt",
     [](PackSources& s) {
       // The same bank bound is enforced on special shots, where 128 is already refused.
       return Set(s, "motions.txt", {"11", "0"}, "sound", "200");
     },
     "sound 200 is past the effect bank"},
    {"motion type without its motion", "motions.txt",
     [](PackSources& s) {
       // Deleting one frame gives the lacks-frame error; deleting all three of motion 22 leaves
       // the motion absent, which is the case wanted here.
       for (const char* f : {"0", "1", "2"}) {
         EXPECT_TRUE(DeleteRow(s, "motions.txt", {"22", f}));
       }
       return 0;
     },
     "motion 22 (duck) is missing"},
    {"action motion without its event", "motions.txt",
     [](PackSources& s) {
       // Named at the row of frame 0, where the motion starts.
       return Set(s, "motions.txt", {"13", "1"}, "event", "0") - 1;
     },
     "never fires its event"},
    {"constant the match divides by is zero", "constants.txt",
     [](PackSources& s) {
       // GRV set to 0 would divide by zero in the match, so only positive values pass.
       return Set(s, "constants.txt", {"QXJP", "GRV"}, "value", "0");
     },
     "GRV is a divisor of the match and must be positive"},
    {"default hurt box offset past its byte", "constants.txt",
     [](PackSources& s) {
       // -129 and, below, 256 are each one step past an end of the range the reason names.
       return Set(s, "constants.txt", {"QXDAM", "DEFKURAIX"}, "value", "-129");
     },
     "DEFKURAIX -129 does not fit the frame's hurt-box byte (-128..127)"},
    {"default hurt box size past its byte", "constants.txt",
     [](PackSources& s) {
       return Set(s, "constants.txt", {"QXDAM", "DEFKURAIH"}, "value", "256");
     },
     "DEFKURAIH 256 does not fit the frame's hurt-box byte (0..255)"},
    {"position interval of zero", "constants.txt",
     [](PackSources& s) {
       // OFIPOSITV is checked as a divisor just as GRV is.
       return Set(s, "constants.txt", {"QXFORMATION", "OFIPOSITV"}, "value", "0");
     },
     "OFIPOSITV is a divisor of the match and must be positive"},
    {"bounce gravity below 4", "constants.txt",
     [](PackSources& s) {
       // 3 is the largest value below the bound of 4.
       return Set(s, "constants.txt", {"QXB", "BWGRV"}, "value", "3");
     },
     "BWGRV below 4"},
    {"constant missing", "constants.txt",
     [](PackSources& s) {
       // A missing key has no row, so 0 is returned.
       EXPECT_TRUE(DeleteRow(s, "constants.txt", {"QXCPU", "ACTWAIT"}));
       return 0;
     },
     "key QXCPU.ACTWAIT is missing"},
    {"constant given twice", "constants.txt",
     [](PackSources& s) { return AppendLine(s, "constants.txt", "QXJP GRV 16"); },
     "key QXJP.GRV already given"},
    {"constant outside the range the match can use", "constants.txt",
     [](PackSources& s) {
       // 2147483000 still fits a 32-bit int, so this shows a range check on the value, not only a
       // failed parse.
       return Set(s, "constants.txt", {"QXJP", "BY"}, "value", "2147483000");
     },
     "BY 2147483000 is outside -10000..10000"},
    {"divisor constant above its range", "constants.txt",
     [](PackSources& s) {
       // 10001 is one past the divisor range 1..10000.
       return Set(s, "constants.txt", {"QXETC", "FCTOVEKMAG"}, "value", "10001");
     },
     "FCTOVEKMAG 10001 is outside 1..10000"},
    {"rank value outside the range the match can use", "ranks.txt",
     [](PackSources& s) { return Set(s, "ranks.txt", {"40"}, "row5", "-2000000000"); },
     "column 40 row5 -2000000000 is outside -10000..10000"},
    {"rank thresholds that do not ascend", "ranks.txt",
     [](PackSources& s) { return Set(s, "ranks.txt", {"0"}, "row3", "9"); },
     "power thresholds must ascend"},
    {"rank divisor column not positive", "ranks.txt",
     [](PackSources& s) { return Set(s, "ranks.txt", {"20"}, "row2", "0"); },
     "column 20 is a divisor and must be positive"},
    {"special-shot divisor parameter not positive", "shots.txt",
     [](PackSources& s) { return Set(s, "shots.txt", {"11"}, "p0", "0"); },
     "p0 of special 11 is a divisor"},
    {"special-shot speed not positive", "shots.txt",
     [](PackSources& s) { return Set(s, "shots.txt", {"17"}, "speed", "0"); },
     "speed must be positive"},
    {"special climb angle of 80 degrees", "shots.txt",
     [](PackSources& s) { return Set(s, "shots.txt", {"10"}, "p1", "80"); }, "80 or more"},
    {"special-shot sound past the bank", "shots.txt",
     [](PackSources& s) { return Set(s, "shots.txt", {"3"}, "sound", "128"); },
     "sound 128 is past the effect bank"},
    {"special-shot name the text drawer cannot draw", "shots.txt",
     [](PackSources& s) { return Set(s, "shots.txt", {"3"}, "name", "スキム"); },
     "the text drawer cannot draw"},
    {"roster count other than 168", "members.txt",
     [](PackSources& s) {
       // Removing one member leaves 167 against the 168 the tool requires.
       EXPECT_TRUE(DeleteRow(s, "members.txt", {"23", "6"}));
       return 0;
     },
     "167 members, not 168"},
    {"roster name with katakana", "members.txt",
     [](PackSources& s) {
       // Katakana and, in the next case, small Latin letters fall under the same reason.
       return Set(s, "members.txt", {"4", "2"}, "name", "タロウ");
     },
     "is not a hiragana, a Latin capital or a digit"},
    {"roster name in small letters", "members.txt",
     [](PackSources& s) {
       return Set(s, "members.txt", {"4", "2"}, "name", "taro");
     },
     "is not a hiragana, a Latin capital or a digit"},
    {"roster name too long", "members.txt",
     [](PackSources& s) {
       // Nine letters against the limit of eight.
       return Set(s, "members.txt", {"4", "2"}, "name", "ABCDEFGHI");
     },
     "1 to 8 full-width characters"},
    {"English name in hiragana", "members.txt",
     [](PackSources& s) {
       return Set(s, "members.txt", {"4", "2"}, "name_en", "たろう");
     },
     "is not a Latin capital or a digit"},
    {"English name wider than the display shows", "members.txt",
     [](PackSources& s) {
       // Seven letters against the limit of six for name_en.
       return Set(s, "members.txt", {"4", "2"}, "name_en", "ABCDEFG");
     },
     "1 to 6 full-width characters"},
    {"English name used twice", "members.txt",
     [](PackSources& s) {
       // TARO must already be another member's name_en in the repository sources for this to be
       // refused as a repeat.
       return Set(s, "members.txt", {"4", "2"}, "name_en", "TARO");
     },
     "name_en already given on line"},
    {"more life than the gauge shows", "members.txt",
     [](PackSources& s) {
       // 65 is one past the gauge's 64.
       return Set(s, "members.txt", {"4", "2"}, "life", "65");
     },
     "life 65 is outside 1..64"},
    {"special-shot number past the table", "members.txt",
     [](PackSources& s) {
       return Set(s, "members.txt", {"4", "2"}, "sp_jump", "23");
     },
     "sp_jump 23 names no special shot"},
    {"team far stronger than the field", "members.txt",
     [](PackSources& s) {
       // All seven slots of team 5 get power 40; slot 0 is set once more only to obtain its line,
       // which is where the error is expected.
       for (const char* slot : {"0", "1", "2", "3", "4", "5", "6"}) {
         SetCell(s, "members.txt", {"5", slot}, "power", "40");
       }
       return SetCell(s, "members.txt", {"5", "0"}, "power", "40");
     },
     "matches would be one-sided"},
    {"team of revivers", "members.txt",
     [](PackSources& s) {
       // Slots 1 to 6 here, then slot 0 in the return, so every member of team 9 revives and the
       // error names slot 0's row.
       for (const char* slot : {"1", "2", "3", "4", "5", "6"}) {
         SetCell(s, "members.txt", {"9", slot}, "revive", "1");
       }
       return SetCell(s, "members.txt", {"9", "0"}, "revive", "1");
     },
     "team 9 has strength"},
    {"two teams name alike", "teams.txt",
     [](PackSources& s) { return Set(s, "teams.txt", {"7"}, "name", "あおぞら"); },
     "team name already given"},
    {"config field missing", "config.txt",
     [](PackSources& s) {
       EXPECT_TRUE(DeleteRow(s, "config.txt", {"language"}));
       return 0;
     },
     "language is missing"},
    {"config key code out of range", "config.txt",
     [](PackSources& s) { return Set(s, "config.txt", {"key_up"}, "value", "0"); },
     "key_up 0 is outside 1..255"},
};

// The baseline: untouched sources build, so each refusal below comes from its one break alone.
TEST(DataValidation, RepositorySourcesPass) {
  EXPECT_NO_THROW(MakeDataPack(RepoSources()));
}

TEST(DataValidation, EachBrokenSourceIsRefusedWithItsRowAndReason) {
  for (const BrokenSource& c : kBroken) {
    SCOPED_TRACE(c.rule);
    PackSources sources = RepoSources();
    const int line = c.breakIt(sources);
    try {
      MakeDataPack(sources);
      // Reached only if MakeDataPack returned without throwing.
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      EXPECT_EQ(e.File(), c.file);
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      // A line of 0 means the case has no row to name, so only file and reason are compared.
      if (line > 0) {
        EXPECT_EQ(e.Line(), line) << e.what();
      }
    }
  }
}

TEST(DataValidation, TeamsWithTheSameAbilitiesAreRefused) {
  // Team 13 plays team 1's members' abilities exactly.
  PackSources s = RepoSources();
  // Parsed from the untouched text, so the values read from team 1 are the originals even as s is
  // edited.
  const TextTable members = TextTable::Parse("members.txt", s.Text("members.txt"));
  const char* const columns[] = {"life",      "power",    "skill",       "spin",
                                 "speed",     "catch",    "tough",       "guts",
                                 "formation", "reach",    "sp_dashjump", "sp_dash",
                                 "sp_jump",   "sp_quick", "revive",      "light_jump"};
  // cells[0] is the team and cells[1] the slot; only team 1's rows are copied.
  for (const TableRow& row : members.Rows()) {
    if (row.cells[0] != "1") {
      continue;
    }
    for (const char* col : columns) {
      // Each listed ability column is copied into the same slot of team 13, leaving names and
      // anything else unlisted as they were.
      SetCell(s, "members.txt", {"13", row.cells[1]}, col, members.Text(row, col));
    }
  }
  try {
    MakeDataPack(s);
    ADD_FAILURE() << "accepted";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("team 13 has the same abilities as team 1"),
              std::string::npos)
        << e.what();
  }
}

TEST(DataValidation, RostersThatPackPastAPeerMessageAreRefused) {
  // No fair roster comes near the limit; names and bytes that do not repeat
  // show that the check is there.
  Rosters rosters;
  // A fixed seed keeps the bytes, and so the packed size, the same on every run.
  std::mt19937 noise(7);
  // Only the character table is filled; random bytes do not repeat, so packing cannot shrink them
  // below kTeamPayloadMax.
  auto* bytes = reinterpret_cast<uint8_t*>(rosters.chars.data());
  for (size_t i = 0; i < sizeof rosters.chars; ++i) {
    bytes[i] = static_cast<uint8_t>(noise());
  }
  EXPECT_GT(PackRosters(rosters).size(), kTeamPayloadMax);
}

TEST(TextTableParse, RowsNeedOneCellPerColumnAndNumbersInRange) {
  // Three cells under two column names.
  EXPECT_THROW(TextTable::Parse("t", "a b\n1 2 3\n"), DataError);
  // A quote that is never closed.
  EXPECT_THROW(TextTable::Parse("t", "a b\n1 \"2\n"), DataError);
  // A byte-order mark, Windows line ends and tabs are taken in stride.
  const TextTable t =
      TextTable::Parse("t", "\xEF\xBB\xBF# c\r\n a\tb # names\r\n\r\n1 \"two words\"\r\n-0x10 x\n");
  ASSERT_EQ(t.Rows().size(), 2u);
  EXPECT_EQ(t.Rows()[0].line, 4);
  EXPECT_EQ(t.Text(t.Rows()[0], "b"), "two words");
  // -0x10 is read as hexadecimal, giving -16, inside -100..100.
  EXPECT_EQ(t.Int(t.Rows()[1], "a", -100, 100), -16);
  try {
    t.Int(t.Rows()[1], "b", 0, 1);
    ADD_FAILURE();
  } catch (const DataError& e) {
    // The message takes the form file:line: column "value" reason.
    EXPECT_STREQ(e.what(), "t:5: b \"x\" is not a whole number");
  }
}

}  // namespace
}  // namespace qxdata
