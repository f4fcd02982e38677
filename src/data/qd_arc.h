// The game's archive format (".nk2") and its single-record container.
//
// An archive is a 256-byte header (SHA-256 digest of everything after it,
// magic "HQDA", kind tag, three version bytes, compression flag, entry count),
// a directory of 256-byte entries and the members' bytes. When the flag is 1
// every member is byte-pair encoded (data/bpe.h).
//
// Every field read from a file is checked against the file before it is used:
// archives come from the data folder, and record files from players who swap
// them. The digest is a plain SHA-256 word anyone can recompute: it catches
// damage, it proves nothing about who made the file.
//
// All functions keep their state per call; an opened archive is used by one
// thread at a time.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/bpe.h"
#include "data/error_kind.h"
#include "platform/file_io.h"
#include "platform/outcome.h"

namespace qx {

static_assert(std::endian::native == std::endian::little, "file records are little-endian");

inline constexpr std::size_t kQdaHeaderBytes = 256;
inline constexpr std::size_t kQdaDirEntryBytes = 256;
inline constexpr std::size_t kQdaNameBytes = 244;  // member name field, NUL-terminated when shorter
inline constexpr std::size_t kQdaMaxNameLength = 243;  // longest name the writer accepts
inline constexpr std::size_t kQdaRecordHeaderBytes = 24;
inline constexpr std::size_t kQdaRawRecordBytes = 232;  // a roster member's record after its header
// Largest member contents we accept from a directory entry; a bound on the
// memory a damaged OriginalSize can ask for.
inline constexpr std::size_t kQdaMaxMemberBytes = 64u << 20;

#pragma pack(push, 1)
// Archive header, offset 0 of an archive file.
struct TQDAHeader {
  std::uint8_t Digest[32];     // SHA-256 of bytes 32..end: H0..H7, each word LSB first
  char Magic[4];               // "HQDA"
  char Tag[4];                 // archive kind, upper case; shorter tags padded with NUL
  std::uint8_t Version[3];     // version bytes a reader demands
  std::uint8_t Compressed;     // 1: every member byte-pair encoded; other: stored as is
  std::uint32_t EntryCount;    // directory entries that follow the header
  std::uint8_t Reserved[208];  // zero
};
static_assert(sizeof(TQDAHeader) == kQdaHeaderBytes);

// One directory entry; EntryCount of them from offset 256.
struct TQDADirEntry {
  std::uint32_t DataOffset;    // absolute offset of the stored bytes; 0: member absent
  std::uint32_t StoredSize;    // stored bytes (encoded length when compressed)
  std::uint32_t OriginalSize;  // bytes of the member's contents
  char Name[kQdaNameBytes];    // member name, NUL-terminated unless all 244 bytes are used
};
static_assert(sizeof(TQDADirEntry) == kQdaDirEntryBytes);

// Header of the single-record container (player record file, team files).
// It carries no compression flag: the reader of each file kind knows whether
// its payload is packed.
struct TQDAFileHeader {
  std::uint32_t Digest0;       // word H0 of SHA-256 over bytes 4..end
  char Tag[4];                 // four tag bytes
  std::uint8_t Version[2];     // version bytes
  std::uint8_t Reserved[6];    // zero
  std::uint32_t StoredSize;    // payload bytes after this header
  std::uint32_t OriginalSize;  // bytes of the record itself
};
static_assert(sizeof(TQDAFileHeader) == kQdaRecordHeaderBytes);
#pragma pack(pop)

// Why an archive or record file operation failed.
enum class QdaError : std::uint8_t {
  kNone = 0,
  kFileNotFound,     // the file does not exist
  kMemberNotFound,   // no directory entry of that name (or its DataOffset is 0)
  kReadFailed,       // the file exists but could not be read or written
  kBadHeader,        // shorter than its header, or a record header that does not fit
  kBadDirectory,     // entry count, offset or size reaches outside the file
  kBadDigest,        // stored digest word differs from the computed one
  kBadTagOrVersion,  // magic, tag or version bytes differ from those demanded
  kBadPackedData,    // the byte-pair stream was refused
  kTooLarge,         // a size above what the caller or the format allows
  kBadArgument,      // writer input the format cannot hold (name too long, ...)
};

// A failure with a one-line reason for logs and tools.
using QdaResult = platform::Outcome<QdaError>;

// Bytes or a failure, with a one-line reason for logs and tools.
struct QdaBytes : platform::Outcome<QdaError> {
  std::vector<std::uint8_t> bytes;
};

// The kind of the game's error text for a failed archive or record read:
// kFileNotFound for a missing file or member, kFileVerErr for every other failure.
TErrorKind QdaErrorKind(QdaError error);

// The loaders' failure text: ErrorText(QdaErrorKind(error), loader).
std::string QdaFailText(QdaError error, std::string_view loader);

// Reads a whole file: kFileNotFound when it does not exist, kTooLarge (unread)
// when it holds more than max_bytes.
QdaBytes QdaReadFile(const std::filesystem::path& file_name,
                     std::size_t max_bytes = static_cast<std::size_t>(-1));

// ---- archives ----

// Computes SHA-256 over bytes n_words*4..end and compares its word H0 with the
// first four stored bytes (the other stored words are not compared). Archives
// use n_words = 8, record files 1. kBadDigest when H0 differs, kBadHeader for
// a file shorter than the words, kBadArgument for n_words outside 1..8.
QdaResult QdaCheckDigest(std::span<const std::uint8_t> file, int n_words);

// Passes a file with a whole header with magic "HQDA", the version bytes
// v0, v1, v2, and the upper-cased `tag` in the tag field (its first
// min(length, 3) + 1 bytes, so "PAL" also compares the NUL after it).
// kBadHeader for a file shorter than the header, else kBadTagOrVersion.
QdaResult QdaCheckHeader(std::span<const std::uint8_t> file, std::string_view tag, std::uint8_t v0,
                         std::uint8_t v1, std::uint8_t v2);

// The parts of QdaCheckHeader on their own (tools check what they are given).
QdaResult QdaCheckMagic(std::span<const std::uint8_t> file);
QdaResult QdaCheckTag(std::span<const std::uint8_t> file, std::string_view tag);

// An opened archive: the whole file in memory with its checked directory.
class TQDAStream {
 public:
  // Loads the file whole and checks its directory against it. A missing file
  // is no error: the archive then has no entries and Exists() is false. Any
  // other failure leaves the archive empty and returns the reason.
  QdaResult Open(const std::filesystem::path& file_name);
  // The same over bytes already in memory (a file read once and checked).
  QdaResult OpenBytes(std::vector<std::uint8_t> bytes);

  // A file of that name is there (even if it could not be read or was refused).
  bool Exists() const { return exists_; }
  // True when Open succeeded and members can be looked up.
  bool IsOpen() const { return open_; }
  const std::filesystem::path& FileName() const { return file_name_; }
  const TQDAHeader& Header() const { return header_; }
  std::span<const TQDADirEntry> Entries() const { return entries_; }
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

  // QdaCheckDigest(Bytes(), 8) and QdaCheckHeader(Bytes(), ...); kBadHeader
  // when no archive is open.
  QdaResult CheckDigest() const;
  QdaResult CheckHeader(std::string_view tag, std::uint8_t v0, std::uint8_t v1,
                        std::uint8_t v2) const;

  // The contents of the first entry whose name equals `entry_name` without
  // regard to ASCII case: kMemberNotFound, kBadPackedData, or the bytes
  // (OriginalSize of them; a packed member that expands short is zero-filled).
  QdaBytes GetStream(std::string_view entry_name) const;

 private:
  std::filesystem::path file_name_;
  std::vector<std::uint8_t> bytes_;
  TQDAHeader header_{};
  std::vector<TQDADirEntry> entries_;
  bool exists_ = false;
  bool open_ = false;
};

// Opens an archive and demands the digest (8 words), magic, tag and version:
// kFileNotFound, kBadDigest, kBadTagOrVersion, kBadHeader or kBadDirectory.
// Members are then extracted from this checked copy in memory.
QdaResult QdaOpenChecked(TQDAStream& archive, const std::filesystem::path& file_name,
                         std::string_view tag, std::uint8_t v0, std::uint8_t v1, std::uint8_t v2);

// Member lookup on any bytes that hold a whole archive (directory checked first).
QdaBytes QdaExtractFromStream(std::span<const std::uint8_t> archive, std::string_view entry_name);

// The 232 bytes at offset 24 of a roster member, neither checked nor expanded;
// bytes past the end of `file` read as zero.
std::array<std::uint8_t, kQdaRawRecordBytes> QdaReadRaw(std::span<const std::uint8_t> file);

// One member handed to the writer.
struct QdaMember {
  std::string name;  // at most 243 bytes, no NUL
  std::span<const std::uint8_t> bytes;
};

// The bytes of a whole archive: header, directory, then each member in order
// (byte-pair encoded when `compress`). kBadArgument for a name the format
// cannot hold or a member above kQdaMaxMemberBytes.
QdaBytes QdaWriteArchive(std::string_view tag, std::uint8_t v0, std::uint8_t v1, std::uint8_t v2,
                         bool compress, std::span<const QdaMember> members);

// ---- single-record container ----

// The bytes of a record file: header (the first four bytes of `tag`,
// NUL-padded; versions v0 and v1; StoredSize; OriginalSize = record size), payload
// (`record` byte-pair encoded when `packed`, else as is), digest word H0.
QdaBytes QdaBuildRecordFile(std::string_view tag, std::uint8_t v0, std::uint8_t v1,
                            std::span<const std::uint8_t> record, bool packed);

// QdaCheckDigest(file, 1): the record file's own check.
QdaResult QdaCheckFileDigest(std::span<const std::uint8_t> file);

// A record file's header or a failure, with a one-line reason.
struct QdaRecordHeader : platform::Outcome<QdaError> {
  TQDAFileHeader header{};
};

// Copies the record header of a file; kBadHeader when the file is shorter
// than the header or its StoredSize reaches past the end.
QdaRecordHeader QdaReadRecordHeader(std::span<const std::uint8_t> file);

// The StoredSize payload bytes as stored (a record written without packing),
// or kBadHeader.
QdaBytes QdaReadRecordPayload(std::span<const std::uint8_t> file);

// Expands the packed payload with OriginalSize as size hint: the result holds
// max(OriginalSize, produced) bytes, zero past what was produced. When
// OriginalSize or the expansion exceeds `max_size`, kRefuse refuses it with
// kTooLarge and kPrefix keeps its first max_size bytes (decoding stops there).
// Otherwise refused with kBadHeader or kBadPackedData. The digest is not
// checked here.
QdaBytes QdaReadCompressedFile(std::span<const std::uint8_t> file, std::size_t max_size,
                               platform::SizeRule rule = platform::SizeRule::kRefuse);

// Reads a packed record file and checks it: kFileNotFound, kReadFailed,
// kBadDigest (one word), kBadHeader, kTooLarge, kBadPackedData, or the record
// as QdaReadCompressedFile gives it under `rule`. A file far larger than any
// packing of max_size bytes (2 * max_size + 64 KiB) is refused unread. Used
// for the player record file and the user team files.
QdaBytes QdaLoadPackedRecordFile(const std::filesystem::path& file_name, std::size_t max_size,
                                 platform::SizeRule rule);

}  // namespace qx
