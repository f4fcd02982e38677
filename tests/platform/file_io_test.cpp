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

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
  ASSERT_TRUE(platform::WriteFileAtomic(file, Bytes("first")).ok);
  EXPECT_EQ(ReadAll(file), "first");
  ::chmod(file.c_str(), 0640);

  ASSERT_TRUE(platform::WriteFileAtomic(file, Bytes("second, longer")).ok);
  EXPECT_EQ(ReadAll(file), "second, longer");
  EXPECT_EQ(FilesIn(dir.path()), 1u);
  struct stat state {};
  ASSERT_EQ(::stat(file.c_str(), &state), 0);
  EXPECT_EQ(state.st_mode & 0777, 0640u) << "the replaced file's mode is kept";
}

TEST(WriteFileAtomicTest, FailedWriteKeepsTheOldFile) {
  qxtest::TempDir dir;
  const auto file = dir / "record.nk2";
  ASSERT_TRUE(platform::WriteFileAtomic(file, Bytes("the player's history")).ok);

  platform::FileResult result;
  {
    const qxtest::FileSizeLimit disk_nearly_full(8);
    result = platform::WriteFileAtomic(file, std::vector<uint8_t>(4096, 0x5A));
  }
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.reason.empty());
  EXPECT_EQ(ReadAll(file), "the player's history");
  EXPECT_EQ(FilesIn(dir.path()), 1u) << "the temporary file is removed";
}

TEST(WriteFileAtomicTest, MissingFolderIsReportedNotThrown) {
  qxtest::TempDir dir;
  const platform::FileResult result =
      platform::WriteFileAtomic(dir / "no-such-folder" / "x.vek", Bytes("x"));
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.reason.find("no-such-folder"), std::string::npos);
}

TEST(ReadFileBoundedTest, ReadsWithinTheBoundAndRefusesBeyondIt) {
  qxtest::TempDir dir;
  const auto file = dir / "f.bin";
  ASSERT_TRUE(platform::WriteFileAtomic(file, std::vector<uint8_t>(100, 7)).ok);

  const platform::ReadResult fits = platform::ReadFileBounded(file, 100);
  ASSERT_TRUE(fits.ok);
  EXPECT_EQ(fits.bytes, std::vector<uint8_t>(100, 7));

  const platform::ReadResult too_big = platform::ReadFileBounded(file, 99);
  EXPECT_FALSE(too_big.ok);
  EXPECT_FALSE(too_big.missing);
  EXPECT_TRUE(too_big.bytes.empty());

  const platform::ReadResult missing = platform::ReadFileBounded(dir / "none", 100);
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.missing);

  const platform::ReadResult folder = platform::ReadFileBounded(dir.path(), 100);
  EXPECT_FALSE(folder.ok);
  EXPECT_FALSE(folder.missing);
}

TEST(ReadFilePrefixTest, ReadsWhatTheFileHas) {
  qxtest::TempDir dir;
  const auto file = dir / "short.bin";
  ASSERT_TRUE(platform::WriteFileAtomic(file, Bytes("abc")).ok);
  std::vector<uint8_t> buffer(8, 0xEE);
  EXPECT_EQ(platform::ReadFilePrefix(file, buffer), 3);
  EXPECT_EQ(buffer[0], 'a');
  EXPECT_EQ(buffer[3], 0xEE);
  EXPECT_EQ(platform::ReadFilePrefix(dir / "none", buffer), -1);
}

}  // namespace
