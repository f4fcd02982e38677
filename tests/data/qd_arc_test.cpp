/*
 * Tests the QDA archive and its single-record container, mostly on bytes built in memory by
 * QdaWriteArchive and QdaBuildRecordFile. The offsets the tests change show the archive layout:
 * eight digest words over everything from byte 32, a 256-byte header with magic at 32, a
 * compression flag at 43 and the entry count at 44, then one 256-byte directory entry per member
 * holding offset, stored size, original size and a name field from byte 12. TQDAStream opens bytes
 * or a file, checks the digest and header, and looks members up by name. The free functions do the
 * same work in single calls. Damaged input must give a QdaError and no partial data.
 */
#include "data/qd_arc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/support/test_bytes.h"
#include "platform/sha256.h"

namespace qx {
namespace {

using test::Bytes;
using test::RandomBytes;
using test::Text;

// at() throws if the four bytes run past the end, so a wrong offset fails loudly.
void PutLE32(Bytes& file, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) {
    file.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

// A fresh folder for files, removed afterwards.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the XXXXXX and creates the folder, so each TempDir gets a folder of its
    // own.
    std::string pattern = (std::filesystem::temp_directory_path() / "qdarcXXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path Write(const std::string& name, const Bytes& bytes) const {
    const auto file = path_ / name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file;
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct Sample {
  std::string name;
  Bytes bytes;
};

const std::vector<Sample>& Samples() {
  // There is one member of each kind: 984 bytes of one value, random bytes, an empty member and
  // text. The static is built once and shared by every test.
  static const std::vector<Sample> samples = {
      {"qxini.vek", Bytes(984, 3)},
      {"QXBMPData.vek", RandomBytes(3000, 1)},
      {"empty.bin", {}},
      {"text.txt", Text("to the outfield, to the outfield, to the outfield")},
  };
  return samples;
}

Bytes BuildArchive(bool compress, std::string_view tag = "QXDT", std::uint8_t v1 = 5) {
  std::vector<QdaMember> members;
  for (const Sample& s : Samples()) {
    members.push_back({s.name, s.bytes});
  }
  // Version bytes 0 and 2 are always 0 here. Callers vary only the tag, v1 and compression.
  QdaBytes archive = QdaWriteArchive(tag, 0, v1, 0, compress, members);
  EXPECT_TRUE(archive.ok()) << archive.reason;
  return archive.bytes;
}

// Rewrites the stored digest words after a deliberate change, so that the
// change itself is what gets judged.
Bytes Reseal(Bytes file, std::size_t n_words) {
  // The digest covers everything after the stored words. Each word goes least significant byte
  // first, so byte i of a word takes digest byte 3 - i.
  const auto digest = platform::Sha256(std::span<const std::uint8_t>(file).subspan(n_words * 4));
  for (std::size_t word = 0; word < n_words; ++word) {
    for (std::size_t i = 0; i < 4; ++i) {
      file[word * 4 + i] = digest[word * 4 + 3 - i];
    }
  }
  return file;
}

TEST(QdaArchive, WrittenArchivesOpenCheckAndExtractByteExact) {
  for (const bool compress : {true, false}) {
    const Bytes file = BuildArchive(compress);
    TQDAStream archive;
    const QdaResult opened = archive.OpenBytes(file);
    ASSERT_TRUE(opened.ok()) << opened.reason;
    EXPECT_TRUE(archive.CheckDigest().ok());
    EXPECT_TRUE(archive.CheckHeader("QXDT", 0, 5, 0).ok());
    EXPECT_EQ(archive.Header().Compressed, compress ? 1 : 0);
    ASSERT_EQ(archive.Entries().size(), Samples().size());
    for (const Sample& s : Samples()) {
      const QdaBytes member = archive.GetStream(s.name);
      ASSERT_TRUE(member.ok()) << s.name << ": " << member.reason;
      EXPECT_EQ(member.bytes, s.bytes) << s.name << (compress ? " packed" : " stored");
      // The single-call extractor must give the same bytes as the opened stream.
      const QdaBytes again = QdaExtractFromStream(file, s.name);
      ASSERT_TRUE(again.ok());
      EXPECT_EQ(again.bytes, s.bytes);
    }
  }
}

TEST(QdaArchive, LookupIgnoresCaseAndTakesTheFirstOfTwoNames) {
  const Bytes first = Text("first");
  const Bytes second = Text("second");
  const std::vector<QdaMember> members = {{"Dup.VEK", first}, {"dup.vek", second}};
  const QdaBytes file = QdaWriteArchive("DEFT", 0, 2, 0, true, members);
  ASSERT_TRUE(file.ok());
  TQDAStream archive;
  ASSERT_TRUE(archive.OpenBytes(file.bytes).ok());
  // Lookup ignores case and returns the first entry whose name matches.
  EXPECT_EQ(archive.GetStream("DUP.vek").bytes, first);

  const QdaBytes missing = archive.GetStream("dup.ve");
  EXPECT_EQ(missing.error, QdaError::kMemberNotFound);
  // QdaFailText puts a fixed prefix for the error kind before the caller's name.
  EXPECT_EQ(QdaFailText(missing.error, "QXShootDataLoad"), "File Not Found : QXShootDataLoad");
  EXPECT_EQ(QdaFailText(QdaError::kBadDigest, "QXCharDataLoad"), "File Ver Err : QXCharDataLoad");
}

TEST(QdaArchive, AbsentFirstEntryHidesALaterOneOfTheSameName) {
  Bytes file = BuildArchive(true);
  // Give entry 1 the name of entry 0, then mark entry 0 absent.
  std::memcpy(file.data() + 256 + 256 + 12, file.data() + 256 + 12, kQdaNameBytes);
  // An offset of 0 marks entry 0 absent. These edits are not resealed, yet the lookup still runs,
  // so the extractor does not reject them on the digest.
  PutLE32(file, 256, 0);
  // The absent first match ends the search instead of falling through to entry 1.
  EXPECT_EQ(QdaExtractFromStream(file, "qxini.vek").error, QdaError::kMemberNotFound);
}

TEST(QdaArchive, HeaderCheckTable) {
  constexpr QdaError kPasses = QdaError::kNone;
  constexpr QdaError kRefused = QdaError::kBadTagOrVersion;
  struct Case {
    const char* name;
    std::string stored_tag;
    std::string expected_tag;
    std::uint8_t v0, v1, v2;
    QdaError error;
  };
  // Tags compare over four bytes, a short tag including its NUL, so PAL does not match PALX. A
  // lower-case expected tag still matches, and anything past four characters is cut off. Each
  // version byte must match exactly.
  const std::vector<Case> cases = {
      {"four letters compare four bytes", "QXDT", "QXDT", 0, 5, 0, kPasses},
      {"lower-case expected tag", "QXDT", "qxdt", 0, 5, 0, kPasses},
      {"short tag compares its NUL", "PAL", "PAL", 0, 5, 0, kPasses},
      {"short tag is not a prefix", "PALX", "PAL", 0, 5, 0, kRefused},
      {"long expected tag keeps four", "QXDT", "QXDTEXTRA", 0, 5, 0, kPasses},
      {"other tag", "DEFT", "QXDT", 0, 5, 0, kRefused},
      {"version byte 0", "QXDT", "QXDT", 1, 5, 0, kRefused},
      {"version byte 1", "QXDT", "QXDT", 0, 4, 0, kRefused},
      {"version byte 2", "QXDT", "QXDT", 0, 5, 9, kRefused},
  };
  for (const Case& c : cases) {
    const Bytes file = BuildArchive(true, c.stored_tag);
    const QdaResult checked = QdaCheckHeader(file, c.expected_tag, c.v0, c.v1, c.v2);
    EXPECT_EQ(checked.error, c.error) << c.name;
    // A reason is given exactly when the check fails.
    EXPECT_EQ(checked.reason.empty(), checked.ok()) << c.name;
  }
  Bytes bad_magic = BuildArchive(true);
  // Byte 32 is in the magic, which QdaCheckHeader and QdaCheckMagic both check.
  bad_magic[32] = 'X';
  EXPECT_EQ(QdaCheckHeader(bad_magic, "QXDT", 0, 5, 0).error, kRefused);
  EXPECT_EQ(QdaCheckMagic(bad_magic).error, kRefused);
  // 255 bytes can't hold the header, and an unopened stream is refused the same way.
  EXPECT_EQ(QdaCheckHeader(Bytes(255, 0), "", 0, 0, 0).error, QdaError::kBadHeader);
  EXPECT_EQ(QdaCheckTag(Bytes(255, 0), "").error, QdaError::kBadHeader);
  EXPECT_EQ(TQDAStream().CheckHeader("QXDT", 0, 5, 0).error, QdaError::kBadHeader);
}

TEST(QdaArchive, DigestComparesOnlyTheFirstWord) {
  const Bytes file = BuildArchive(true);
  ASSERT_TRUE(QdaCheckDigest(file, 8).ok());
  for (std::size_t byte = 0; byte < file.size(); ++byte) {
    Bytes flipped = file;
    flipped[byte] ^= 0x10;
    // Stored words H1..H7 are written but not compared; everything else counts.
    const bool in_unchecked_words = byte >= 4 && byte < 32;
    EXPECT_EQ(QdaCheckDigest(flipped, 8).error,
              in_unchecked_words ? QdaError::kNone : QdaError::kBadDigest)
        << "byte " << byte;
  }
  // 31 bytes can't hold eight words, and asking for zero words is refused as a bad argument.
  EXPECT_EQ(QdaCheckDigest(Bytes(31, 0), 8).error, QdaError::kBadHeader);
  EXPECT_EQ(QdaCheckDigest(file, 0).error, QdaError::kBadArgument);
  EXPECT_EQ(TQDAStream().CheckDigest().error, QdaError::kBadHeader);
}

TEST(QdaArchive, DigestWordsAreStoredLeastSignificantByteFirst) {
  const Bytes file = BuildArchive(true);
  const auto digest = platform::Sha256(std::span<const std::uint8_t>(file).subspan(32));
  for (std::size_t word = 0; word < 8; ++word) {
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(file[word * 4 + i], digest[word * 4 + 3 - i]) << word << ":" << i;
    }
  }
  const Bytes record = QdaBuildRecordFile("GREC", 0, 0, Text("record"), true).bytes;
  const auto record_digest = platform::Sha256(std::span<const std::uint8_t>(record).subspan(4));
  // The record container stores one word and hashes from byte 4 onward.
  EXPECT_EQ(record[0], record_digest[3]);
  EXPECT_EQ(record[3], record_digest[0]);
}

TEST(QdaArchive, StoredMembersReturnOriginalSizeBytes) {
  // Any flag other than 1 means "stored as is".
  Bytes file = BuildArchive(false);
  // Byte 43 is the compression flag, so text.txt comes back unchanged.
  file[43] = 2;
  const QdaBytes member = QdaExtractFromStream(file, "text.txt");
  ASSERT_TRUE(member.ok());
  EXPECT_EQ(member.bytes, Samples()[3].bytes);
}

// ---- refused archives ----

// Directory entry i's fields.
constexpr std::size_t Entry(std::size_t i) {
  return 256 + 256 * i;
}

TEST(QdaArchive, CraftedDirectoriesAreRefusedBeforeUse) {
  const Bytes packed = BuildArchive(true);
  const Bytes stored = BuildArchive(false);
  struct Case {
    const char* name;
    Bytes file;
    QdaError error;
  };
  // This returns a copy with one 32-bit field replaced. Nothing is resealed, and the expected
  // errors are directory errors, not digest errors.
  auto with = [](Bytes file, std::size_t at, std::uint32_t value) {
    PutLE32(file, at, value);
    return file;
  };
  const auto size = static_cast<std::uint32_t>(packed.size());
  const std::vector<Case> cases = {
      {"shorter than the header", Bytes(packed.begin(), packed.begin() + 255),
       QdaError::kBadHeader},
      {"entry count past the file", with(packed, 44, 0xFFFFFFFFu), QdaError::kBadDirectory},
      {"entry count one too many", with(packed, 44, (size - 256) / 256 + 1),
       QdaError::kBadDirectory},
      {"offset past the end", with(packed, Entry(1), size + 1), QdaError::kBadDirectory},
      {"stored size past the end", with(packed, Entry(1) + 4, size), QdaError::kBadDirectory},
      {"stored size wraps", with(packed, Entry(1) + 4, 0xFFFFFFF0u), QdaError::kBadDirectory},
      {"original size beyond what the stored bytes can give", with(packed, Entry(3) + 8, 1u << 20),
       QdaError::kBadDirectory},
      {"original size above the member cap", with(packed, Entry(1) + 8, 0xFFFFFFFFu),
       QdaError::kBadDirectory},
      {"stored member's original size past the end", with(stored, Entry(1) + 8, size),
       QdaError::kBadDirectory},
  };
  for (const Case& c : cases) {
    TQDAStream archive;
    const QdaResult opened = archive.OpenBytes(c.file);
    EXPECT_EQ(opened.error, c.error) << c.name;
    // A refused open leaves the stream closed, with no entries and a reason. The single-call
    // extractor refuses with the same error.
    EXPECT_FALSE(archive.IsOpen()) << c.name;
    EXPECT_TRUE(archive.Entries().empty()) << c.name;
    EXPECT_FALSE(opened.reason.empty()) << c.name;
    EXPECT_EQ(QdaExtractFromStream(c.file, "qxini.vek").error, c.error) << c.name;
  }
}

TEST(QdaArchive, CorruptPackedMemberIsAFailedLookupNotAPartialOne) {
  Bytes file = BuildArchive(true);
  // Member 0's pair table now starts with a group whose entry makes code 0
  // a pair, and everything after it misparses.
  std::uint32_t offset;
  // Entry 0's first field holds the offset where member 0's data starts.
  std::memcpy(&offset, file.data() + Entry(0), 4);
  file[offset] = 0x00;
  file[offset + 1] = 0x00;
  const QdaBytes member = QdaExtractFromStream(file, "qxini.vek");
  EXPECT_EQ(member.error, QdaError::kBadPackedData);
  // No bytes come back, not even the part expanded before the error.
  EXPECT_TRUE(member.bytes.empty());
}

TEST(QdaArchive, FullLengthNameIsComparedWithinItsField) {
  // A 244-byte name with no NUL: lookups stop at the field's end.
  Bytes file = BuildArchive(true);
  std::memset(file.data() + Entry(0) + 12, 'n', kQdaNameBytes);
  TQDAStream archive;
  ASSERT_TRUE(archive.OpenBytes(file).ok());
  // An upper-case lookup matches the lower-case field, and a name one character longer does not.
  const QdaBytes member = archive.GetStream(std::string(kQdaNameBytes, 'N'));
  ASSERT_TRUE(member.ok()) << member.reason;
  EXPECT_EQ(member.bytes, Samples()[0].bytes);
  EXPECT_FALSE(archive.GetStream(std::string(kQdaNameBytes + 1, 'n')).ok());
}

TEST(QdaArchive, EveryTruncationAndBitFlipIsHandledCleanly) {
  // Under the sanitizers this shows that no damage reads outside the file.
  const Bytes file = BuildArchive(true);
  // A damaged copy only needs to be handled without reading outside it. Any member it does yield
  // must stay within kQdaMaxMemberBytes.
  auto try_all = [](const Bytes& damaged) {
    TQDAStream archive;
    if (!archive.OpenBytes(damaged).ok()) {
      return;
    }
    (void)archive.CheckDigest();
    for (const Sample& s : Samples()) {
      const QdaBytes member = archive.GetStream(s.name);
      if (member.ok()) {
        EXPECT_LE(member.bytes.size(), kQdaMaxMemberBytes);
      }
    }
  };
  // Every seventh length from 0 cuts through the header, the directory and the member data.
  for (std::size_t n = 0; n < file.size(); n += 7) {
    try_all(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)));
  }
  // Flips start past the digest words and use bits 0, 3 and 6 of each byte.
  for (std::size_t byte = 32; byte < file.size(); ++byte) {
    for (int bit = 0; bit < 8; bit += 3) {
      Bytes damaged = file;
      damaged[byte] ^= static_cast<std::uint8_t>(1 << bit);
      try_all(damaged);
    }
  }
}

TEST(QdaArchive, WriterRefusesNamesTheFormatCannotHold) {
  const Bytes one = {1};
  const std::vector<QdaMember> longest = {{std::string(kQdaMaxNameLength, 'a'), one}};
  // kQdaMaxNameLength characters are accepted. One more, or an embedded NUL, is refused.
  EXPECT_TRUE(QdaWriteArchive("QXDT", 0, 0, 0, true, longest).ok());
  const std::vector<QdaMember> too_long = {{std::string(kQdaMaxNameLength + 1, 'a'), one}};
  EXPECT_EQ(QdaWriteArchive("QXDT", 0, 0, 0, true, too_long).error, QdaError::kBadArgument);
  const std::vector<QdaMember> with_nul = {{std::string("a\0b", 3), one}};
  EXPECT_EQ(QdaWriteArchive("QXDT", 0, 0, 0, true, with_nul).error, QdaError::kBadArgument);
}

// ---- files on disk ----

TEST(QdaArchiveFile, MissingFileHasNoMembersAndCheckedOpenSaysSo) {
  const TempDir dir;
  TQDAStream archive;
  // Opening a missing file succeeds with no members. Only QdaOpenChecked reports kFileNotFound.
  EXPECT_TRUE(archive.Open(dir.Path() / "nothere.nk2").ok());
  EXPECT_FALSE(archive.Exists());
  EXPECT_EQ(archive.GetStream("qxini.vek").error, QdaError::kMemberNotFound);
  EXPECT_EQ(QdaOpenChecked(archive, dir.Path() / "nothere.nk2", "QXDT", 0, 5, 0).error,
            QdaError::kFileNotFound);
}

TEST(QdaArchiveFile, CheckedOpenNamesEachFailure) {
  const TempDir dir;
  Bytes flipped = BuildArchive(true);
  flipped.back() ^= 1;
  struct Case {
    const char* name;
    Bytes file;
    QdaError error;
  };
  // Each case overwrites the same path. The other-version and other-kind files carry valid
  // digests, so the tag or version check is what fails.
  const std::vector<Case> cases = {
      {"good", BuildArchive(true), QdaError::kNone},
      {"damaged", flipped, QdaError::kBadDigest},
      {"other version", BuildArchive(true, "QXDT", 4), QdaError::kBadTagOrVersion},
      {"other kind", BuildArchive(true, "PAL"), QdaError::kBadTagOrVersion},
      {"not an archive", Bytes(10, 0), QdaError::kBadHeader},
  };
  for (const Case& c : cases) {
    const auto path = dir.Write("a.nk2", c.file);
    TQDAStream archive;
    const QdaResult opened = QdaOpenChecked(archive, path, "QXDT", 0, 5, 0);
    EXPECT_EQ(opened.error, c.error) << c.name;
    EXPECT_EQ(opened.reason.empty(), opened.ok()) << c.name << ": " << opened.reason;
    if (c.error == QdaError::kNone) {
      EXPECT_EQ(archive.GetStream("qxini.vek").bytes, Samples()[0].bytes);
    }
  }
}

// ---- single-record container ----

TEST(QdaRecordFile, PackedAndStoredRecordsRoundTrip) {
  const Bytes record = RandomBytes(13460, 9);
  const QdaBytes packed = QdaBuildRecordFile("GREC", 0, 0, record, true);
  ASSERT_TRUE(packed.ok());
  EXPECT_TRUE(QdaCheckFileDigest(packed.bytes).ok());
  const QdaRecordHeader read = QdaReadRecordHeader(packed.bytes);
  ASSERT_TRUE(read.ok()) << read.reason;
  const TQDAFileHeader& header = read.header;
  EXPECT_EQ(std::string(header.Tag, 4), "GREC");
  EXPECT_EQ(header.OriginalSize, 13460u);
  // The record header takes 24 bytes, with the stored size at byte 16 and the original size at
  // byte 20.
  EXPECT_EQ(header.StoredSize, packed.bytes.size() - 24);
  // The second argument caps how large the expanded record may be.
  const QdaBytes back = QdaReadCompressedFile(packed.bytes, 13460);
  ASSERT_TRUE(back.ok()) << back.reason;
  EXPECT_EQ(back.bytes, record);

  const QdaBytes stored = QdaBuildRecordFile("TEAM", 1, 2, record, false);
  ASSERT_TRUE(stored.ok());
  EXPECT_TRUE(QdaCheckFileDigest(stored.bytes).ok());
  EXPECT_EQ(QdaReadRecordPayload(stored.bytes).bytes, record);
  // QdaReadRaw gives a fixed-size array that begins with the stored record.
  const auto raw = QdaReadRaw(stored.bytes);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), record.begin()));
}

TEST(QdaRecordFile, ShortInputsAndLimits) {
  // A roster member shorter than 232 bytes reads zeros past its end.
  const QdaBytes small = QdaBuildRecordFile("TEAM", 0, 0, Text("abc"), false);
  const auto raw = QdaReadRaw(small.bytes);
  EXPECT_EQ(raw[0], 'a');
  EXPECT_EQ(raw[2], 'c');
  EXPECT_TRUE(std::all_of(raw.begin() + 3, raw.end(), [](std::uint8_t b) { return b == 0; }));
  // Ten bytes can't hold the 24-byte header, and the result starts with zero, not 0xFF.
  EXPECT_EQ(QdaReadRaw(Bytes(10, 0xFF))[0], 0);

  // A team record may expand to at most 256 bytes.
  const QdaBytes team = QdaBuildRecordFile("QXCH", 0, 0, Bytes(256, 5), true);
  // 256 expanded bytes fit a cap of 256 and are refused at 255.
  EXPECT_TRUE(QdaReadCompressedFile(team.bytes, 256).ok());
  EXPECT_EQ(QdaReadCompressedFile(team.bytes, 255).error, QdaError::kTooLarge);

  // OriginalSize above the expansion: the tail is zero.
  Bytes hinted = QdaBuildRecordFile("QXCH", 0, 0, Text("xyz"), true).bytes;
  // An original size of 8 exceeds the three expanded bytes, so five zeros pad the result.
  PutLE32(hinted, 20, 8);
  const QdaBytes padded = QdaReadCompressedFile(hinted, 256);
  ASSERT_TRUE(padded.ok());
  EXPECT_EQ(padded.bytes, (Bytes{'x', 'y', 'z', 0, 0, 0, 0, 0}));

  // A packed payload that expands past OriginalSize but within the limit is kept.
  Bytes longer = QdaBuildRecordFile("QXCH", 0, 0, Bytes(100, 1), true).bytes;
  // An original size of 10 is below the 100 expanded bytes. All 100 are kept while the cap allows
  // them.
  PutLE32(longer, 20, 10);
  EXPECT_EQ(QdaReadCompressedFile(longer, 256).bytes.size(), 100u);
  EXPECT_EQ(QdaReadCompressedFile(longer, 99).error, QdaError::kTooLarge);

  Bytes past_end = small.bytes;
  // A stored size of 4 asks for one byte more than the 3-byte payload holds.
  PutLE32(past_end, 16, 4);
  EXPECT_EQ(QdaReadRecordPayload(past_end).error, QdaError::kBadHeader);
  // 23 bytes are one short of the header.
  EXPECT_EQ(QdaReadCompressedFile(Bytes(23, 0), 256).error, QdaError::kBadHeader);
}

TEST(QdaRecordFile, LoadPackedRecordFileChecksEverything) {
  const TempDir dir;
  const Bytes record = RandomBytes(500, 4);
  const Bytes good = QdaBuildRecordFile("GREC", 0, 0, record, true).bytes;
  Bytes damaged = good;
  damaged.back() ^= 0x40;
  Bytes bad_stream = good;
  bad_stream[24] = 0x00;  // code 0 becomes a pair and the table misparses
  bad_stream[25] = 0x00;
  Bytes too_large = good;
  // One over the 13460 cap passed to the loader.
  PutLE32(too_large, 20, 13461);
  struct Case {
    const char* name;
    std::filesystem::path file;
    QdaError error;
  };
  const std::vector<Case> cases = {
      {"good", dir.Write("good.nk2", good), QdaError::kNone},
      {"missing", dir.Path() / "missing.nk2", QdaError::kFileNotFound},
      {"damaged", dir.Write("damaged.nk2", damaged), QdaError::kBadDigest},
      {"empty file", dir.Write("empty.nk2", {}), QdaError::kBadDigest},
      {"sealed but refused stream", dir.Write("stream.nk2", Reseal(bad_stream, 1)),
       QdaError::kBadPackedData},
      {"sealed but oversized", dir.Write("large.nk2", Reseal(too_large, 1)), QdaError::kTooLarge},
      {"a folder", dir.Path(), QdaError::kReadFailed},
      {"far too large to be a packed record", dir.Write("huge.nk2", Bytes(24 + 2 * 13460 + 65537)),
       QdaError::kTooLarge},
  };
  for (const Case& c : cases) {
    const QdaBytes loaded = QdaLoadPackedRecordFile(c.file, 13460, platform::SizeRule::kRefuse);
    EXPECT_EQ(loaded.error, c.error) << c.name << ": " << loaded.reason;
    if (c.error == QdaError::kNone) {
      EXPECT_EQ(loaded.bytes, record);
    }
  }
}

}  // namespace
}  // namespace qx
