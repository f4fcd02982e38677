/*
 * Exercises WriteFileAtomic and ReadFile inside a TempDir. Replacing a file keeps its permission
 * bits and leaves no temporary file beside it. A write that fails under a file size limit keeps
 * the old content. Failures come back as a result with a non-empty reason rather than an
 * exception. ReadFile's kRefuse rule rejects a file above the limit and returns no bytes, while
 * kPrefix returns at most limit bytes from the start.
 */
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/support/file_size_limit.h"
#include "platform/support/temp_dir.h"

namespace {

// Copies each char of the text into one byte, with no terminator added.
std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Reads the file in binary mode, so bytes reach the comparison unchanged.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts every entry, so a temporary file left beside the target shows up as a second entry.
size_t FilesIn(const std::filesystem::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++n;
  }
  return n;
}

TEST(WriteFileAtomicTest, CreatesAndReplacesLeavingNoTemporaryFile) {
  qxtest::TempDir dir;
  const auto file = dir / "record.nk2";
  ASSERT_TRUE(platform::WriteFileAtomic(file, Bytes("first")).ok());
  EXPECT_EQ(ReadAll(file), "first");
  ::chmod(file.c_str(), 0640);

  ASSERT_TRUE(platform::WriteFileAtomic(file, Bytes("second, longer")).ok());
  EXPECT_EQ(ReadAll(file), "second, longer");
  // A single entry means the temporary file used for the replace is gone.
  EXPECT_EQ(FilesIn(dir.path()), 1u);
  struct stat state {};
  ASSERT_EQ(::stat(file.c_str(), &state), 0);
  // Masking with 0777 drops the file-type bits and leaves only the permissions.
  EXPECT_EQ(state.st_mode & 0777, 0640u) << "the replaced file's mode is kept";
}

TEST(WriteFileAtomicTest, FailedWriteKeepsTheOldFile) {
  qxtest::TempDir dir;
  const auto file = dir / "record.nk2";
  ASSERT_TRUE(platform::WriteFileAtomic(file, Bytes("the player's history")).ok());

  platform::FileResult result;
  {
    // The 8-byte limit holds only while this guard lives, so the 4096-byte write fails, and the
    // reads after it run without the limit.
    const qxtest::FileSizeLimit disk_nearly_full(8);
    result = platform::WriteFileAtomic(file, std::vector<uint8_t>(4096, 0x5A));
  }
  EXPECT_FALSE(result.ok());
  EXPECT_FALSE(result.reason.empty());
  EXPECT_EQ(ReadAll(file), "the player's history");
  EXPECT_EQ(FilesIn(dir.path()), 1u) << "the temporary file is removed";
}

TEST(WriteFileAtomicTest, MissingFolderIsReportedNotThrown) {
  qxtest::TempDir dir;
  const platform::FileResult result =
      platform::WriteFileAtomic(dir / "no-such-folder" / "x.vek", Bytes("x"));
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.reason.find("no-such-folder"), std::string::npos);
}

TEST(ReadFileTest, RefuseRuleReadsWithinTheLimitAndRefusesBeyondIt) {
  qxtest::TempDir dir;
  const auto file = dir / "f.bin";
  ASSERT_TRUE(platform::WriteFileAtomic(file, std::vector<uint8_t>(40000, 7)).ok());

  // At exactly the file size, 40000, kRefuse still reads all of it; one byte less refuses it.
  const platform::FileBytes fits = platform::ReadFile(file, 40000, platform::SizeRule::kRefuse);
  ASSERT_TRUE(fits.ok());
  EXPECT_EQ(fits.bytes, std::vector<uint8_t>(40000, 7));

  const platform::FileBytes too_big = platform::ReadFile(file, 39999, platform::SizeRule::kRefuse);
  EXPECT_EQ(too_big.error, platform::FileError::kTooLarge);
  EXPECT_TRUE(too_big.bytes.empty());

  // SIZE_MAX acts as no limit at all.
  const platform::FileBytes unlimited =
      platform::ReadFile(file, SIZE_MAX, platform::SizeRule::kRefuse);
  EXPECT_EQ(unlimited.bytes.size(), 40000u);
}

TEST(ReadFileTest, PrefixRuleReadsTheStartOfALargerFile) {
  qxtest::TempDir dir;
  const auto file = dir / "f.bin";
  ASSERT_TRUE(platform::WriteFileAtomic(file, Bytes("abcdef")).ok());
  const struct {
    size_t limit;
    std::string want;
  } cases[] = {{0, ""}, {3, "abc"}, {6, "abcdef"}, {100, "abcdef"}};
  for (const auto& c : cases) {
    const platform::FileBytes read = platform::ReadFile(file, c.limit, platform::SizeRule::kPrefix);
    ASSERT_TRUE(read.ok()) << c.limit;
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), c.want) << c.limit;
  }
}

TEST(ReadFileTest, MissingFilesAndFoldersAreToldApart) {
  qxtest::TempDir dir;
  for (const auto rule : {platform::SizeRule::kRefuse, platform::SizeRule::kPrefix}) {
    const platform::FileBytes missing = platform::ReadFile(dir / "none", 100, rule);
    EXPECT_EQ(missing.error, platform::FileError::kMissing);
    EXPECT_FALSE(missing.reason.empty());
    // A folder exists but cannot be read as a file, so it gives kReadFailed rather than kMissing,
    // under both rules.
    const platform::FileBytes folder = platform::ReadFile(dir.path(), 100, rule);
    EXPECT_EQ(folder.error, platform::FileError::kReadFailed);
  }
}

}  // namespace
