/*
 * Tests TNkMemIniFile, an in-memory ini store. Text comes in from the constructor's file or from
 * ParseText, is read and changed through ReadString, WriteString, ReadInteger and the comment
 * setters, and goes back out through BuildText or UpdateFile. Output uses CRLF line ends and puts
 * a blank line after each header and after each section. Section and key names match without ASCII
 * case, writes that would not read back the same are refused with an IniError, and a randomized
 * test checks that rebuilding is stable. TNkHashedStringList, a name=value list with a hashed
 * index, is tested as well.
 */
#include "data/nk_mem_ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <random>

#include "data/support/data_tables_fixture.h"

namespace qx {
namespace {

// With an empty path the store starts empty, so it holds only the parsed text.
std::unique_ptr<TNkMemIniFile> Parsed(std::string_view text) {
  auto ini = std::make_unique<TNkMemIniFile>("");
  ini->ParseText(text);
  return ini;
}

TEST(NkMemIniFile, ParseAndBuildKeepCommentsWhereTheyStood) {
  // The input covers several cases: a key before any header, which is dropped; blanks inside
  // brackets, which are trimmed; empty headers, which vanish; a second header that differs only in
  // case and merges into the first; a key with no '=', which gets an empty value; and a lone CR
  // used as a line end.
  const auto ini = Parsed(
      "; head comment\r\n"
      "stray=lost before the first header\n"
      "[ Sec A ]\r\n"
      "\r\n"
      "  ; key comment\r"
      "Key1 = value one \n"
      "Key2=\"quoted \"\"x\"\"\" tail\n"
      "[]\n"
      "[   ]\n"
      "[sec a]\n"
      "Key3\n"
      "[Other]\n"
      "n=1\n"
      "; trailing 1\n"
      ";trailing 2");
  // A blank line always follows each header, whether or not one was read. Values with blanks are
  // quoted, text after a closing quote is lost, and comments after the last section come after its
  // closing blank line.
  EXPECT_EQ(ini->BuildText(),
            "; head comment\r\n"
            "[Sec A]\r\n"
            "\r\n"
            "  ; key comment\r\n"
            "Key1=\"value one\"\r\n"
            "Key2=\"quoted \"\"x\"\"\"\r\n"
            "Key3=\r\n"
            "\r\n"
            "[Other]\r\n"
            "\r\n"
            "n=1\r\n"
            "\r\n"
            "; trailing 1\r\n"
            ";trailing 2\r\n");
  // Names are trimmed and compared without case. A key before the first header, a missing section
  // and an empty section name all give the default.
  EXPECT_EQ(ini->ReadString("SEC A", " key1 ", "d"), "value one");
  EXPECT_EQ(ini->ReadString("Sec A", "Key2", "d"), "quoted \"x\"");
  EXPECT_EQ(ini->ReadString("Sec A", "Key3", "d"), "");
  EXPECT_EQ(ini->ReadString("Sec A", "stray", "d"), "d");
  EXPECT_EQ(ini->ReadString("Missing", "Key1", "d"), "d");
  EXPECT_EQ(ini->ReadString("", "Key1", "d"), "d");
}

// A name "[a" with value "b]" would write the line "[a=b]", which reads back
// as a section header; values blank at either end would lose their blanks.
TEST(NkMemIniFile, WrittenValuesReadBackTheSameAfterAReload) {
  TNkMemIniFile ini("");
  const char* values[] = {"plain",      "two words", "\tleading tab", "trailing tab\t",
                          "say \"hi\"", "",          "a=b",           ";not a comment"};
  int n = 0;
  for (const char* v : values) {
    ini.WriteString("S", "k" + std::to_string(n++), v);
  }
  const std::string before = ini.BuildText();
  // The section already exists, so the refused name leaves the text untouched. When the section is
  // new, it is added before the name is checked.
  const IniResult refused = ini.WriteString("S", "[a", "b]");
  EXPECT_EQ(refused.error, IniError::kInvalidName);
  EXPECT_EQ(refused.reason, "名前の先頭が \"[\"");
  EXPECT_EQ(ini.BuildText(), before);  // the section was there: nothing changes
  const auto back = Parsed(ini.BuildText());
  n = 0;
  for (const char* v : values) {
    // Values with blanks at either end, quotes, '=' and a leading ';' all survive a build and a
    // fresh parse.
    EXPECT_EQ(back->ReadString("S", "k" + std::to_string(n++), "<missing>"), v);
  }
  // No section named a=b appeared, so the line "[a=b]" was never written.
  EXPECT_EQ(back->ReadString("a=b", "x", "d"), "d");
}

TEST(NkMemIniFile, WritesKeepPlaceAndCommentAndAppendNewOnes) {
  const auto ini = Parsed("[A]\n;about x\nx=1\ny=2\n");
  // "a" finds section A and "X" finds key x. The value changes in place under its comment, and the
  // line takes the spelling just written, while the header keeps "A".
  ini->WriteString("a", "X", "10");
  ini->WriteString("B", "z", "3");
  ini->WriteString("A", "w", "4");
  // New keys go to the end of their section, and new sections go to the end of the text.
  EXPECT_EQ(ini->BuildText(),
            "[A]\r\n\r\n;about x\r\nX=10\r\ny=2\r\nw=4\r\n\r\n[B]\r\n\r\nz=3\r\n\r\n");
}

TEST(NkMemIniFile, RepeatedKeyKeepsItsCommentUnlessANewOneStandsBeforeIt) {
  // A repeated key keeps one line with the last value. The first comment stays unless another
  // comment stands before the later line.
  EXPECT_EQ(Parsed("[A]\n;one\nk=1\nk=2\n")->BuildText(), "[A]\r\n\r\n;one\r\nk=2\r\n\r\n");
  EXPECT_EQ(Parsed("[A]\n;one\nk=1\n;two\nk=2\n")->BuildText(), "[A]\r\n\r\n;two\r\nk=2\r\n\r\n");
}

TEST(NkMemIniFile, RefusedWritesChangeNothingButANewSection) {
  TNkMemIniFile ini("");
  ini.WriteString("A", "k", "1");
  EXPECT_EQ(ini.WriteString("  ", "k", "v").error, IniError::kInvalidSection);
  EXPECT_EQ(ini.WriteString("A", "k", "line\rbreak").error, IniError::kInvalidValue);
  EXPECT_EQ(ini.WriteString("A", "k", "line\nbreak").error, IniError::kInvalidValue);
  // The value is checked before a missing section is added, so this refused write leaves no
  // section New.
  EXPECT_EQ(ini.WriteString("New", "k", "a\nb").error, IniError::kInvalidValue);
  EXPECT_FALSE(ini.SectionExists("New"));
  // Empty or blank names, names containing '=', and names starting with ';' or '[' are all
  // refused.
  for (const char* bad : {"", "   ", "a=b", ";x", "[x"}) {
    EXPECT_EQ(ini.WriteString("A", bad, "v").error, IniError::kInvalidName) << bad;
  }
  EXPECT_EQ(ini.WriteString("Left", "", "v").error, IniError::kInvalidName);
  EXPECT_TRUE(ini.SectionExists("left"));  // the section was added before the name was checked
  EXPECT_EQ(ini.ReadString("A", "k", "d"), "1");
  // The empty section Left is written as its header followed by two blank lines.
  EXPECT_EQ(ini.BuildText(), "[A]\r\n\r\nk=1\r\n\r\n[Left]\r\n\r\n\r\n");
}

TEST(NkMemIniFile, ReadIntegerTakesTheWholeTextOrTheDefault) {
  const auto ini = Parsed(
      "[N]\na=12\nb=-5\nc=+7\nd=0x1F\ne=0X10\nf=-0x10\ng= 42 \nh=12a\ni=\nj=0x\n"
      "k=2147483647\nl=2147483648\nm=-2147483648\nn=-2147483649\no=abc\np=0xFFFFFFFF\nq=--1\n");
  struct Case {
    const char* key;
    std::int32_t value;
  };
  // Decimal and 0x or 0X hex with one optional sign are accepted. Trailing junk, a bare 0x, a
  // doubled sign and values outside int32 give the default: 2147483648 is one past INT32_MAX, and
  // -2147483649 is one below INT32_MIN.
  const Case cases[] = {{"a", 12},         {"b", -5}, {"c", 7},         {"d", 31}, {"e", 16},
                        {"f", -16},        {"g", 42}, {"h", -1},        {"i", -1}, {"j", -1},
                        {"k", 2147483647}, {"l", -1}, {"m", INT32_MIN}, {"n", -1}, {"o", -1},
                        {"p", -1},         {"q", -1}, {"absent", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(ini->ReadInteger("N", c.key, -1), c.value) << c.key;
  }
  TNkMemIniFile out("");
  out.WriteInteger("N", "v", -123);
  EXPECT_EQ(out.ReadString("N", "v", ""), "-123");
}

TEST(NkMemIniFile, CommentsSplitAtEveryLineEndAndGainASemicolon) {
  const auto ini = Parsed("[A]\nk=1\n");
  // Each CRLF, CR or LF starts a new comment line. A line gets ';' in front unless it already
  // starts with one after blanks, as "  ;kept" does. The final LF adds no empty line.
  ini->SetKeyComment("a", "K", "first\r\nsecond\rthird\n  ;kept\n");
  ini->SetSectionComment("A", "head");
  // A missing section or key makes the setter do nothing.
  ini->SetSectionComment("Nowhere", "ignored");
  ini->SetKeyComment("A", "nokey", "ignored");
  EXPECT_EQ(ini->BuildText(),
            ";head\r\n[A]\r\n\r\n;first\r\n;second\r\n;third\r\n  ;kept\r\nk=1\r\n\r\n");
  // An empty comment removes the key's comment lines.
  ini->SetKeyComment("A", "k", "");
  EXPECT_EQ(ini->BuildText(), ";head\r\n[A]\r\n\r\nk=1\r\n\r\n");
}

// Shift-JIS: a kanji's second byte may be an ASCII letter; it must not be
// case-folded, or two different names would meet.
TEST(NkMemIniFile, CaseFoldingLeavesDoubleByteCharactersAlone) {
  TNkMemIniFile ini("");
  ini.WriteString("\x83\x61", "k", "1");  // second byte 'a'
  ini.WriteString("\x83\x41", "k", "2");  // second byte 'A'
  // The two names differ only in the case of a second byte, yet they stay two sections.
  EXPECT_EQ(ini.ReadString("\x83\x61", "k", ""), "1");
  EXPECT_EQ(ini.ReadString("\x83\x41", "k", ""), "2");
  // "[" + a kanji whose second byte is "]" is no header.
  const auto parsed = Parsed("[S]\n[\x83\x5d=v\n");
  EXPECT_EQ(parsed->ReadString("S", "[\x83\x5d", "d"), "d");
  EXPECT_FALSE(parsed->SectionExists("\x83"));
}

TEST(NkMemIniFile, FileRoundTrip) {
  testing_tables::ScratchProgramFolder folder;
  const auto file = folder.Path() / "dbg" / "x.ini";
  {
    // A missing file gives an empty store, and UpdateFile then writes what was added.
    TNkMemIniFile missing(file);
    EXPECT_EQ(missing.BuildText(), "");
    missing.WriteString("S", "k", "v w");
    missing.SetKeyComment("S", "k", "note");
    const platform::FileResult written = missing.UpdateFile();
    ASSERT_TRUE(written.ok()) << written.reason;
  }
  TNkMemIniFile back(file);
  EXPECT_EQ(back.ReadString("S", "k", ""), "v w");
  EXPECT_EQ(back.BuildText(), "[S]\r\n\r\n;note\r\nk=\"v w\"\r\n\r\n");

  // A section name ending in a lone Shift-JIS lead byte: read as a section, it must be saved
  // so that the next read finds the same section with its own keys.
  const auto lone = Parsed("[A]\r\na=1\r\n[\x94 ]\r\nk=2\r\n");
  ASSERT_EQ(lone->ReadString("\x94", "k", "d"), "2");
  lone->WriteString("a\x94", "n", "3");
  const auto lone_file = folder.Path() / "dbg" / "lone.ini";
  TNkMemIniFile saved(lone_file);
  saved.ParseText(lone->BuildText());
  const platform::FileResult written = saved.UpdateFile();
  ASSERT_TRUE(written.ok()) << written.reason;
  const TNkMemIniFile reread(lone_file);
  EXPECT_EQ(reread.ReadString("\x94", "k", "d"), "2");
  // Key k stays in its own section and does not fall into A.
  EXPECT_EQ(reread.ReadString("A", "k", "d"), "d");
  EXPECT_EQ(reread.ReadString("a\x94", "n", "d"), "3");
  // The reread file builds the same text, so the save lost nothing.
  EXPECT_EQ(reread.BuildText(), lone->BuildText());
}

// A file of many small sections costs memory by what it holds: an ini of 50,000 one-line
// sections stays within a few dozen megabytes.
TEST(NkMemIniFile, ManySmallSectionsCostWhatTheyHold) {
  std::string text;
  for (int i = 0; i < 50000; ++i) {
    text += "[s" + std::to_string(i) + "]\n";
  }
  // ru_maxrss is the peak resident size, counted in kilobytes on Linux, so the bound allows 128 MB
  // of peak growth across the parse.
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  const auto ini = Parsed(text);
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_TRUE(ini->SectionExists("s49999"));
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 128 * 1024) << "kilobytes";
}

// Names with a line break in them would come back as two lines.
TEST(NkMemIniFile, NamesWithALineBreakAreRefused) {
  TNkMemIniFile ini("");
  EXPECT_EQ(ini.WriteString("S\rT", "k", "v").error, IniError::kInvalidSection);
  EXPECT_EQ(ini.WriteString("S\nT", "k", "v").error, IniError::kInvalidSection);
  EXPECT_EQ(ini.WriteString("S", "k\rx", "v").error, IniError::kInvalidName);
  EXPECT_EQ(ini.WriteString("S", "k\nx", "v").error, IniError::kInvalidName);
  // The refused key names still created section S, while the refused section names added nothing.
  EXPECT_EQ(ini.BuildText(), "[S]\r\n\r\n\r\n");
}

TEST(NkHashedStringList, IndexFollowsReplacements) {
  TNkHashedStringList keys(true);
  keys.Add("alpha=1");
  keys.Add("beta=2");
  keys.Add("ALPHA=3");
  // Lookups here ignore case, and IndexOf returns the first match: "Alpha" finds "alpha=1", not
  // the later "ALPHA=3".
  EXPECT_EQ(keys.IndexOf("Alpha"), 0);
  keys.Put(0, "gamma=4");
  // After entry 0 is replaced, the index points alpha at the next entry with that name, and gamma
  // becomes findable.
  EXPECT_EQ(keys.IndexOf("alpha"), 2);
  EXPECT_EQ(keys.IndexOf("GAMMA"), 0);
  EXPECT_EQ(keys.Value(0), "4");
  EXPECT_EQ(keys.Name(1), "beta");
  keys.Clear();
  EXPECT_EQ(keys.IndexOf("beta"), -1);
  // For "A", 65 * 9973 = 648245, and 648245 mod 1024 = 53.
  EXPECT_EQ(TNkHashedStringList::Bucket("A"), (65u * 9973u) % 1024u);
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// Whatever text a developer leaves in the file, what the ini writes reads
// back to the same ini: building, parsing and building again changes nothing.
TEST(NkMemIniFile, RebuiltTextIsStable) {
  // A fixed seed makes any failure reproducible. Each of the 2000 rounds joins up to 59 pieces
  // covering brackets, quotes, comments, double-byte text and every kind of line end.
  std::mt19937 gen(99);
  const char* pieces[] = {"[", "]", "=",   ";",        "\"",       " ",    "\t", "a", "B",
                          "k", "x", "0x1", "\x83\x41", "\x82\x60", "\r\n", "\n", "\r"};
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int n = static_cast<int>(gen() % 60);
    for (int i = 0; i < n; ++i) {
      text += pieces[gen() % std::size(pieces)];
    }
    // One parse and build must reach a form that the next parse and build leave unchanged.
    const std::string first = Parsed(text)->BuildText();
    const std::string second = Parsed(first)->BuildText();
    ASSERT_EQ(first, second) << "from: " << text;
  }
}

}  // namespace
}  // namespace qx
