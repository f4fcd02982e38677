/*
 * Tests saving and loading one game record through qx's record-file functions. SaveGameRecordFile
 * writes a header tagged "GREC", a packed payload and a digest in the first four bytes.
 * LoadGameRecordFile checks the digest, the sizes and the totals. When it finds damage, it copies
 * the file to a free ".damaged" name and leaves the original as it was. ReadAll and WriteAll plant
 * raw bytes, and Redigest rewrites the digest so that a hand-edited header gets past the digest
 * check and reaches the loader's later checks. Each test gets a fresh temporary folder from the
 * fixture.
 */
#include "data/record_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include "data/qd_arc.h"
#include "platform/sha256.h"
#include "platform/support/file_size_limit.h"
#include "platform/support/temp_dir.h"

namespace {

// A file that cannot be opened gives an empty vector, so a comparison against it fails rather than
// throwing.
std::vector<uint8_t> ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, so the planted bytes replace the whole file even when they are shorter than
// what was there.
void WriteAll(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Stores a fresh one-word digest, so a hand-edited file passes the digest check.
void Redigest(std::vector<uint8_t>& file) {
  // The digest covers every byte after the first four, header fields included, so any edit at
  // offsets 16 or 20 needs this call to keep the digest check passing.
  const auto digest = platform::Sha256(std::span<const uint8_t>(file).subspan(4));
  for (int i = 0; i < 4; ++i) {
    file[static_cast<size_t>(i)] = digest[static_cast<size_t>(3 - i)];  // H0, low byte first
  }
  // Stops the test at once if the stored digest layout and the loader's check disagree, rather
  // than letting later size checks be blamed.
  ASSERT_TRUE(qx::QdaCheckFileDigest(file).ok());
}

// Every field is nonzero, so a round trip that lost any of them would show in the byte compare.
// There are 12 history entries and 12 matches with 5 wins, which keeps the totals inside what the
// loader accepts; 13 wins is refused in TotalsOutOfRangeAreRefused.
qx::TQXGameRecord SampleRecord() {
  qx::TQXGameRecord r{};
  qx::SetNameText(r.Name, "PLAYER");
  r.Seed = 0x12345678;
  r.Rating = 17;
  r.Valid = 1;
  for (int i = 0; i < 12; ++i) {
    r.History[i].Result = static_cast<uint16_t>(1 + i % 3);
    r.History[i].Shots = static_cast<uint16_t>(i * 7);
    r.History[i].OpponentSeed = 1000u + static_cast<uint32_t>(i);
  }
  r.Totals[qx::kTotalMatches] = 12;
  r.Totals[qx::kTotalWins] = 5;
  qx::SetStreak(r, -2);
  return r;
}

class RecordFileTest : public ::testing::Test {
 protected:
  qxtest::TempDir dir_;
  // Relies on member order: dir_ is declared first, so it exists before file_ is built from it.
  const std::filesystem::path file_ = dir_ / "qxrecord.nk2";
};

TEST_F(RecordFileTest, SaveAndLoadRoundTripWithItsDigest) {
  const qx::TQXGameRecord saved = SampleRecord();
  ASSERT_TRUE(qx::SaveGameRecordFile(file_, saved).ok());

  const std::vector<uint8_t> bytes = ReadAll(file_);
  const qx::QdaRecordHeader read = qx::QdaReadRecordHeader(bytes);
  ASSERT_TRUE(read.ok()) << read.reason;
  const qx::TQDAFileHeader& header = read.header;
  EXPECT_EQ(std::memcmp(header.Tag, "GREC", 4), 0);
  EXPECT_EQ(header.Version[0], 0);
  EXPECT_EQ(header.Version[1], 0);
  EXPECT_EQ(header.OriginalSize, qx::kGameRecordSize);
  EXPECT_EQ(header.StoredSize, bytes.size() - qx::kQdaRecordHeaderBytes);
  // Stored payload plus header is still smaller than the unpacked record, which shows the payload
  // was really packed and not stored raw.
  EXPECT_LT(bytes.size(), qx::kGameRecordSize) << "the payload is packed";
  EXPECT_TRUE(qx::QdaCheckFileDigest(bytes).ok());

  const qx::TRecordLoadResult loaded = qx::LoadGameRecordFile(file_);
  ASSERT_EQ(loaded.error, qx::TRecordLoadError::kNone);
  EXPECT_EQ(std::memcmp(&loaded.record, &saved, sizeof(saved)), 0);
  EXPECT_EQ(qx::GetStreak(loaded.record), -2);
}

TEST_F(RecordFileTest, MissingFileIsNoDamage) {
  const qx::TRecordLoadResult loaded = qx::LoadGameRecordFile(file_);
  EXPECT_EQ(loaded.error, qx::TRecordLoadError::kMissing);
  EXPECT_TRUE(loaded.kept_copy.empty());
}

TEST_F(RecordFileTest, DamagedFilesAreKeptAsCopiesThatNeverOverwriteEachOther) {
  ASSERT_TRUE(qx::SaveGameRecordFile(file_, SampleRecord()).ok());
  std::vector<uint8_t> bytes = ReadAll(file_);
  bytes[40] ^= 0xFF;  // one flipped payload byte: the digest no longer matches
  WriteAll(file_, bytes);

  const qx::TRecordLoadResult first = qx::LoadGameRecordFile(file_);
  EXPECT_EQ(first.error, qx::TRecordLoadError::kDamaged);
  // The first copy takes the bare ".damaged" suffix; numbering starts at -2 only when that name is
  // taken.
  EXPECT_EQ(first.kept_copy, dir_ / "qxrecord.nk2.damaged");
  EXPECT_EQ(ReadAll(first.kept_copy), bytes);
  EXPECT_EQ(ReadAll(file_), bytes) << "loading never changes the file";
  // A refused record comes back zeroed rather than partly filled from the damaged bytes.
  EXPECT_EQ(first.record.Seed, 0u);

  const qx::TRecordLoadResult second = qx::LoadGameRecordFile(file_);
  EXPECT_EQ(second.kept_copy, dir_ / "qxrecord.nk2.damaged-2");
  EXPECT_EQ(ReadAll(first.kept_copy), bytes);

  // Every copy name taken: no copy is made and no older copy is overwritten.
  for (int n = 3; n <= 99; ++n) {
    WriteAll(dir_ / ("qxrecord.nk2.damaged-" + std::to_string(n)), {uint8_t(n)});
  }
  const qx::TRecordLoadResult full = qx::LoadGameRecordFile(file_);
  EXPECT_EQ(full.error, qx::TRecordLoadError::kDamaged);
  EXPECT_TRUE(full.kept_copy.empty());
  EXPECT_NE(full.reason.find("no free name"), std::string::npos) << full.reason;
  // Shows that the last candidate name was not overwritten when the search ran out.
  EXPECT_EQ(ReadAll(dir_ / "qxrecord.nk2.damaged-99"), std::vector<uint8_t>{99});
}

TEST_F(RecordFileTest, SizesFromTheFileAreNotTrusted) {
  ASSERT_TRUE(qx::SaveGameRecordFile(file_, SampleRecord()).ok());
  const std::vector<uint8_t> good = ReadAll(file_);
  qx::TQDAFileHeader header{};
  std::memcpy(&header, good.data(), sizeof(header));

  // StoredSize beyond the end of the file, digest made to match: refused.
  std::vector<uint8_t> long_claim = good;
  // Bytes 16..19 hold StoredSize; claiming one byte more than the file holds must fail even though
  // the digest matches.
  const uint32_t too_long = header.StoredSize + 1;
  std::memcpy(long_claim.data() + 16, &too_long, 4);
  Redigest(long_claim);
  WriteAll(file_, long_claim);
  EXPECT_EQ(qx::LoadGameRecordFile(file_).error, qx::TRecordLoadError::kDamaged);

  // A size claim above one record is never an allocation of what the file
  // asks for: the record is read as one record.
  std::vector<uint8_t> huge_hint = good;
  const uint32_t huge = 0xFFFFFFFFu;
  // Bytes 20..23 hold the unpacked-size claim; 0xFFFFFFFF must neither drive an allocation nor
  // fail the load.
  std::memcpy(huge_hint.data() + 20, &huge, 4);
  Redigest(huge_hint);
  WriteAll(file_, huge_hint);
  const qx::TRecordLoadResult claimed = qx::LoadGameRecordFile(file_);
  ASSERT_EQ(claimed.error, qx::TRecordLoadError::kNone);
  EXPECT_EQ(claimed.record.Seed, SampleRecord().Seed);

  // A packed record longer than 13,460 bytes is read as its first 13,460
  // bytes, whether its header says so or not; a shorter record loads with the
  // rest zero.
  std::vector<uint8_t> longer(qx::kGameRecordSize + 4000, 0x11);
  longer[qx::kGameRecordSize - 1] = 0x33;
  longer[qx::kGameRecordSize] = 0x44;
  qx::QdaBytes built = qx::QdaBuildRecordFile("GREC", 0, 0, longer, true);
  ASSERT_TRUE(built.ok());
  // The first pass keeps the true long size in the header. The second pass overwrites it with
  // exactly one record and redigests, so the cut has to happen either way.
  for (const bool honest_header : {true, false}) {
    if (!honest_header) {
      const uint32_t claim = qx::kGameRecordSize;
      std::memcpy(built.bytes.data() + 20, &claim, 4);
      Redigest(built.bytes);
    }
    WriteAll(file_, built.bytes);
    const qx::TRecordLoadResult cut = qx::LoadGameRecordFile(file_);
    ASSERT_EQ(cut.error, qx::TRecordLoadError::kNone) << cut.reason;
    const auto* raw = reinterpret_cast<const uint8_t*>(&cut.record);
    EXPECT_EQ(raw[0], 0x11);
    // Only the first kGameRecordSize bytes land in the record, so 0x33 is its last byte and the
    // 0x44 marker is dropped.
    EXPECT_EQ(raw[qx::kGameRecordSize - 1], 0x33);
  }

  const std::vector<uint8_t> shorter(100, 0x22);
  built = qx::QdaBuildRecordFile("GREC", 0, 0, shorter, true);
  ASSERT_TRUE(built.ok());
  WriteAll(file_, built.bytes);
  const qx::TRecordLoadResult partial = qx::LoadGameRecordFile(file_);
  ASSERT_EQ(partial.error, qx::TRecordLoadError::kNone);
  // Seed and Valid lie within the first 100 bytes and read 0x22 in every byte. Totals[0] lies past
  // them and stays zero.
  EXPECT_EQ(partial.record.Seed, 0x22222222u);
  EXPECT_EQ(partial.record.Valid, 0x22222222u);
  EXPECT_EQ(partial.record.Totals[0], 0u);

  // Shorter than a header, and far larger than any packing of one record.
  WriteAll(file_, std::vector<uint8_t>(10, 0));
  EXPECT_EQ(qx::LoadGameRecordFile(file_).error, qx::TRecordLoadError::kDamaged);
  // The size is the 24-byte header plus twice a record plus 65537, above the loader's size limit,
  // so it must be refused by size with "too large".
  WriteAll(file_, std::vector<uint8_t>(24 + 2 * qx::kGameRecordSize + 65537, 0));
  const qx::TRecordLoadResult huge_file = qx::LoadGameRecordFile(file_);
  EXPECT_EQ(huge_file.error, qx::TRecordLoadError::kDamaged);
  EXPECT_NE(huge_file.reason.find("too large"), std::string::npos) << huge_file.reason;
}

TEST_F(RecordFileTest, FailedSaveLeavesTheOldFileWhole) {
  ASSERT_TRUE(qx::SaveGameRecordFile(file_, SampleRecord()).ok());
  const std::vector<uint8_t> before = ReadAll(file_);

  qx::TQXGameRecord changed = SampleRecord();
  changed.Seed = 99;
  platform::FileResult result;
  {
    // The limit lives only in this block, so the reads after it see the disk as normal again.
    const qxtest::FileSizeLimit disk_nearly_full(64);
    result = qx::SaveGameRecordFile(file_, changed);
  }
  EXPECT_FALSE(result.ok());
  // Checking both the raw bytes and a load proves that the failed save left neither a partial file
  // nor a changed record.
  EXPECT_EQ(ReadAll(file_), before);
  EXPECT_EQ(qx::LoadGameRecordFile(file_).record.Seed, 0x12345678u);
}

// A full disk during the copy of a damaged file: no partial copy stays behind, and no copy
// name is used up, however often the game starts on that disk.
TEST_F(RecordFileTest, FailedCopyOfADamagedFileLeavesNothingAndTakesNoName) {
  ASSERT_TRUE(qx::SaveGameRecordFile(file_, SampleRecord()).ok());
  std::vector<uint8_t> bytes = ReadAll(file_);
  bytes[40] ^= 0xFF;
  WriteAll(file_, bytes);
  // The damaged file must exceed the 64-byte limit, or its copy could succeed and the test would
  // prove nothing.
  ASSERT_GT(bytes.size(), 64u);
  // Three tries in a row show that each failed copy leaves no file behind and reserves no name, so
  // the copy after them still gets ".damaged".
  for (int start = 0; start < 3; ++start) {
    qx::TRecordLoadResult refused;
    {
      const qxtest::FileSizeLimit disk_nearly_full(64);
      refused = qx::LoadGameRecordFile(file_);
    }
    EXPECT_EQ(refused.error, qx::TRecordLoadError::kDamaged);
    EXPECT_TRUE(refused.kept_copy.empty());
    EXPECT_NE(refused.reason.find("cannot copy"), std::string::npos) << refused.reason;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "qxrecord.nk2.damaged")) << "start " << start;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "qxrecord.nk2.damaged-2")) << "start " << start;
  }
  // With room on the disk again, the copy takes the first name.
  const qx::TRecordLoadResult kept = qx::LoadGameRecordFile(file_);
  EXPECT_EQ(kept.kept_copy, dir_ / "qxrecord.nk2.damaged");
  EXPECT_EQ(ReadAll(kept.kept_copy), bytes);
}

// Totals no sequence of matches could give are refused like a damaged file.
TEST_F(RecordFileTest, TotalsOutOfRangeAreRefused) {
  using Edit = void (*)(qx::TQXGameRecord&);
  // Each edit pushes one value one step past its limit, or to an extreme. The accepted edge record
  // at the end shows the limits: longest streak 5 and streak -7 pass, while 6 and -8 are refused.
  const Edit edits[] = {
      [](qx::TQXGameRecord& r) { r.Totals[qx::kTotalWins] = 13; },
      [](qx::TQXGameRecord& r) { r.Totals[qx::kTotalShutouts] = 13; },
      [](qx::TQXGameRecord& r) { r.Totals[qx::kTotalLongestStreak] = 6; },
      [](qx::TQXGameRecord& r) { qx::SetStreak(r, INT32_MAX); },
      [](qx::TQXGameRecord& r) { qx::SetStreak(r, INT32_MIN); },
      [](qx::TQXGameRecord& r) { qx::SetStreak(r, -8); },
  };
  for (std::size_t i = 0; i < std::size(edits); ++i) {
    qx::TQXGameRecord r = SampleRecord();
    edits[i](r);
    // Saving does not check the totals; only loading refuses them, which is why each save is
    // expected to succeed.
    ASSERT_TRUE(qx::SaveGameRecordFile(file_, r).ok());
    const qx::TRecordLoadResult loaded = qx::LoadGameRecordFile(file_);
    EXPECT_EQ(loaded.error, qx::TRecordLoadError::kDamaged) << "case " << i;
    EXPECT_NE(loaded.reason.find("totals out of range"), std::string::npos) << loaded.reason;
  }
  qx::TQXGameRecord edge = SampleRecord();
  edge.Totals[qx::kTotalLongestStreak] = 5;
  qx::SetStreak(edge, -7);
  ASSERT_TRUE(qx::SaveGameRecordFile(file_, edge).ok());
  EXPECT_EQ(qx::LoadGameRecordFile(file_).error, qx::TRecordLoadError::kNone);
}

}  // namespace
