/*
 * Tests that ReadFileBesideExe reads a path relative to the program folder into a buffer the
 * caller sizes. A file shorter than the buffer fills its start, zeroes the rest and returns false.
 * A file of exactly the buffer's size returns true. A missing file zeroes the whole buffer,
 * returns false and posts one CP932 message to the display log. The program folder and display log
 * are process-wide, so the test sets them first and resets both at the end.
 */
#include "data/file_beside_exe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "data/display_log.h"
#include "platform/paths.h"
#include "platform/support/temp_dir.h"
#include "platform/text_codec.h"

namespace {

// Keeps every text passed to Add, so the test can count messages and compare their wording.
class CapturedLog final : public qx::TDisplayLog {
 public:
  void Add(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

TEST(ReadFileBesideExeTest, ShortMissingAndWholeFiles) {
  qxtest::TempDir dir;
  platform::SetProgramFolder(dir.path());
  std::filesystem::create_directories(dir / "data");
  CapturedLog log;
  qx::SetDisplayLog(&log);

  {
    std::ofstream out(dir / "data" / "qxcfg.vek", std::ios::binary);
    out << std::string(50, 'a');
  }
  // The 0xEE fill tells bytes the reader left alone apart from the zeros it wrote.
  std::vector<uint8_t> buffer(120, 0xEE);
  EXPECT_FALSE(qx::ReadFileBesideExe("data\\qxcfg.vek", buffer));
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 50),
            std::vector<uint8_t>(50, 'a'));
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 50, buffer.end()), std::vector<uint8_t>(70, 0))
      << "the tail of a short file is zero";

  std::vector<uint8_t> exact(50, 0);
  EXPECT_TRUE(qx::ReadFileBesideExe("data\\qxcfg.vek", exact));

  // The short and exact reads post nothing to the log; only the missing file does.
  EXPECT_TRUE(log.lines.empty());
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  EXPECT_FALSE(qx::ReadFileBesideExe("data\\none.vek", buffer));
  EXPECT_EQ(buffer, std::vector<uint8_t>(120, 0));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(platform::Cp932ToUtf8(log.lines[0]), "data\\none.vekが見つかりません");

  qx::SetDisplayLog(nullptr);
  platform::SetProgramFolder({});
}

}  // namespace
