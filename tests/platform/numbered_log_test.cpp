/*
 * Tests the numbered debug log. Each line reads "debug#", the line number padded to at least five
 * digits, " ... ", then the text, and ends in CRLF. The first write of a run replaces whatever the
 * file held, and later writes append. A failed write returns false but still uses up its number.
 * BesideExeLog hands out one shared log per file name in the program folder, and a new folder
 * gives a new log that counts from 1 again.
 */
#include "platform/numbered_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/paths.h"
#include "platform/support/temp_dir.h"

namespace {

// Reads in binary mode so the CRLF endings come back unchanged for the comparisons.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(NumberedLogTest, LineForm) {
  // Five digits is a minimum width, not a limit: 1 becomes 00001, while 123456 is printed whole.
  EXPECT_EQ(platform::NumberedLog::FormatLine(1, "Init"), "debug#00001 ... Init");
  EXPECT_EQ(platform::NumberedLog::FormatLine(123456, "x"), "debug#123456 ... x");
  // The code is printed in lowercase hex with no leading 0x.
  EXPECT_EQ(platform::ErrorCodeText(0x8876017C), "(Error Code(8876017c))");
}

TEST(NumberedLogTest, FirstLineOfARunRewritesThenLinesAppend) {
  qxtest::TempDir dir;
  const auto file = dir / "dsdebug.txt";
  {
    // An earlier run's text that the first Write must wipe out.
    std::ofstream old(file);
    old << "lines of an earlier run\r\n";
  }
  platform::NumberedLog log(file);
  EXPECT_TRUE(log.Write("one"));
  EXPECT_TRUE(log.Write("two" + platform::ErrorCodeText(5)));
  EXPECT_EQ(ReadAll(file), "debug#00001 ... one\r\ndebug#00002 ... two(Error Code(5))\r\n");
  EXPECT_EQ(log.LineCount(), 2);
}

TEST(NumberedLogTest, FailedWriteIsReportedAndTheGameGoesOn) {
  qxtest::TempDir dir;
  // The folder is never created, so the file cannot be opened and every write fails.
  platform::NumberedLog log(dir / "missing-folder" / "dsdebug.txt");
  EXPECT_FALSE(log.Write("a"));
  EXPECT_FALSE(log.Write("b"));
  // Failed lines are still counted, so the numbering does not depend on whether the disk took
  // them.
  EXPECT_EQ(log.LineCount(), 2);
}

}  // namespace

namespace {

TEST(NumberedLogTest, OneSharedLogPerFileBesideTheProgram) {
  qxtest::TempDir dir;
  platform::SetProgramFolder(dir.path());
  platform::NumberedLog& sound = platform::BesideExeLog("dsdebug.txt");
  platform::NumberedLog& again = platform::BesideExeLog("dsdebug.txt");
  EXPECT_EQ(&sound, &again);
  EXPECT_EQ(sound.File(), dir / "dsdebug.txt");
  sound.Write("a");
  again.Write("b");
  EXPECT_EQ(ReadAll(dir / "dsdebug.txt"), "debug#00001 ... a\r\ndebug#00002 ... b\r\n");

  // A later run from another folder writes there, counting from 1 again.
  qxtest::TempDir other;
  platform::SetProgramFolder(other.path());
  platform::NumberedLog& moved = platform::BesideExeLog("dsdebug.txt");
  // Another folder means another log object, whose count starts afresh.
  EXPECT_NE(&moved, &sound);
  moved.Write("c");
  EXPECT_EQ(ReadAll(other / "dsdebug.txt"), "debug#00001 ... c\r\n");
  platform::SetProgramFolder({});
}

}  // namespace
