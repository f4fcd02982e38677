/*
 * Reads, checks and writes two little-endian containers: a multi-member archive with a 256-byte
 * header and directory, and a single-record file with a 24-byte header. Reading passes file bytes
 * to ParseArchive, which bounds the entry count and every present entry's offset and size against
 * the buffer, then to LookUp, which slices or byte-pair expands the first matching member.
 * TQDAStream keeps the parsed copy, so later GetStream calls rest on that one check. Digest checks
 * hash everything after the stored digest words and compare only the first word. Writers build
 * body and header first and hash last, because the digest covers both.
 */
#include "data/qd_arc.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/file_io.h"
#include "platform/sha256.h"

namespace qx {
namespace {

// Compared at the Magic field by QdaCheckMagic and copied into the header by QdaWriteArchive; no
// NUL is stored after it.
constexpr char kMagic[4] = {'H', 'Q', 'D', 'A'};
constexpr int kDigestWords = 8;              // words an archive stores (a record file stores 1)
constexpr std::size_t kDigestWordBytes = 4;  // one stored digest word, the only one compared

// The smallest stored block that produces any byte is a 4-byte pair table, a
// 4-byte length and one packed byte, and a block produces at most 8,192 bytes.
// So no honest stream of `stored` bytes expands past this.
std::size_t MaxExpansion(std::size_t stored) {
  // Integer division rounds down, so 8 stored bytes allow no output and 18 stored bytes allow 2 ×
  // 8,192 = 16,384; ParseArchive refuses a packed entry whose OriginalSize passes this.
  return stored / 9 * kBpeBlockBytes;
}

// Only ASCII letters change; bytes at or above 0x80 pass through, so names outside ASCII compare
// byte for byte.
char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Different lengths fail at once; otherwise each byte pair is compared after ASCII lowering, so
// "Data.BIN" matches "data.bin".
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

// The four stored tag bytes: upper case, first four characters, NUL-padded.
std::array<char, 4> StoredTag(std::string_view tag) {
  // Longer tags are cut to four; shorter ones leave the zero-initialised rest as NUL, so "pal"
  // becomes 'P', 'A', 'L', 0.
  std::array<char, 4> bytes{};
  for (std::size_t i = 0; i < bytes.size() && i < tag.size(); ++i) {
    bytes[i] = AsciiUpper(tag[i]);
  }
  return bytes;
}

// The digest as the file stores it: each 4-byte word least significant byte first.
std::array<std::uint8_t, 32> StoredDigest(std::span<const std::uint8_t> covered) {
  const std::array<std::uint8_t, 32> digest = platform::Sha256(covered);
  std::array<std::uint8_t, 32> stored{};
  // Reverses the bytes within each 4-byte word: digest bytes 0, 1, 2, 3 are stored in the order 3,
  // 2, 1, 0, turning SHA-256's big-endian words into the file's LSB-first order.
  for (std::size_t word = 0; word < 8; ++word) {
    for (std::size_t i = 0; i < 4; ++i) {
      stored[word * 4 + i] = digest[word * 4 + 3 - i];
    }
  }
  return stored;
}

QdaResult ShortHeader() {
  return {QdaError::kBadHeader, "shorter than an archive header"};
}

QdaResult NotOpen() {
  return {QdaError::kBadHeader, "no archive open"};
}

// The byte vector stays default-constructed and empty, so a failure carries no partial data.
QdaBytes Failure(QdaError error, std::string reason) {
  QdaBytes result;
  result.error = error;
  result.reason = std::move(reason);
  return result;
}

// A stored name for a log line: control bytes shown as '?', so a crafted
// name cannot break the line.
std::string PrintableName(const TQDADirEntry& entry) {
  // strnlen stops at kQdaNameBytes, so a name that fills all 244 bytes with no NUL is read without
  // running past the field.
  std::string name(entry.Name, strnlen(entry.Name, kQdaNameBytes));
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      c = '?';
    }
  }
  return name;
}

// Header and directory of an archive in memory, every entry checked against
// the file before anything trusts it.
struct ParsedArchive {
  TQDAHeader header{};
  std::vector<TQDADirEntry> entries;
};

QdaError ParseArchive(std::span<const std::uint8_t> file, ParsedArchive& parsed,
                      std::string& reason) {
  // Checked before the memcpy, so copying the header never reads past the buffer.
  if (file.size() < kQdaHeaderBytes) {
    reason = "archive is shorter than its 256-byte header";
    return QdaError::kBadHeader;
  }
  std::memcpy(&parsed.header, file.data(), kQdaHeaderBytes);
  const std::size_t count = parsed.header.EntryCount;
  // Divides the space after the header instead of multiplying count by the entry size, which
  // cannot overflow: a 1,024-byte file has room for (1,024 − 256) / 256 = 3 entries, so an
  // EntryCount of 4 is refused.
  if (count > (file.size() - kQdaHeaderBytes) / kQdaDirEntryBytes) {
    reason = "entry count " + std::to_string(count) + " does not fit in the file";
    return QdaError::kBadDirectory;
  }
  parsed.entries.resize(count);
  // The count > 0 guard keeps memcpy from being given the data pointer of an empty vector.
  if (count > 0) {
    std::memcpy(parsed.entries.data(), file.data() + kQdaHeaderBytes, count * kQdaDirEntryBytes);
  }
  // Read once per archive: the Compressed flag decides, for all entries alike, which size each
  // entry must fit.
  const bool compressed = parsed.header.Compressed == 1;
  for (std::size_t i = 0; i < count; ++i) {
    const TQDADirEntry& entry = parsed.entries[i];
    if (entry.DataOffset == 0) {
      continue;  // an absent member: its sizes are never used
    }
    const std::size_t offset = entry.DataOffset;
    // The bytes a lookup will read from this entry.
    const std::size_t read = compressed ? entry.StoredSize : entry.OriginalSize;
    // offset is compared first so that file.size() − offset cannot wrap; the two tests together
    // keep offset + read inside the file without computing the sum.
    bool fits = offset <= file.size() && read <= file.size() - offset;
    // Packed entries also cap the expanded size, so a damaged OriginalSize cannot ask for more
    // than 64 MiB, or more than its stored bytes could produce.
    if (compressed) {
      fits = fits && entry.OriginalSize <= kQdaMaxMemberBytes &&
             entry.OriginalSize <= MaxExpansion(entry.StoredSize);
    }
    // The whole archive is refused on the first bad entry, even one that no caller would look up.
    if (!fits) {
      reason = "directory entry " + std::to_string(i) + " (" + PrintableName(entry) +
               ") has an offset or size the file cannot hold";
      return QdaError::kBadDirectory;
    }
  }
  return QdaError::kNone;
}

// Member lookup over a checked directory: the first entry of the name decides.
QdaBytes LookUp(std::span<const std::uint8_t> file, const TQDAHeader& header,
                std::span<const TQDADirEntry> entries, std::string_view entry_name) {
  // Scans in directory order; the first name that matches ends the search, whether the lookup then
  // succeeds or fails.
  for (const TQDADirEntry& entry : entries) {
    const std::string_view name(entry.Name, strnlen(entry.Name, kQdaNameBytes));
    if (!SameNameIgnoringCase(name, entry_name)) {
      continue;
    }
    if (entry.DataOffset == 0) {
      break;  // absent, and a later entry of the same name is never reached
    }
    // Any Compressed value other than 1 means the member is stored as is, the same choice
    // ParseArchive made when it picked which size to bound.
    if (header.Compressed == 1) {
      const auto stored = file.subspan(entry.DataOffset, entry.StoredSize);
      // OriginalSize is passed both as the expected length and as the limit, so expansion cannot
      // grow past the size ParseArchive already accepted.
      BpeResult expanded = BpeExpand(stored, entry.OriginalSize, entry.OriginalSize);
      if (!expanded.ok()) {
        return Failure(QdaError::kBadPackedData,
                       "member " + std::string(entry_name) + ": " + BpeErrorText(expanded.error));
      }
      QdaBytes result;
      result.bytes = std::move(expanded.bytes);
      return result;
    }
    // Unpacked members read OriginalSize bytes and ignore StoredSize; OriginalSize is the size
    // ParseArchive bounded for this case.
    const auto stored = file.subspan(entry.DataOffset, entry.OriginalSize);
    QdaBytes result;
    result.bytes.assign(stored.begin(), stored.end());
    return result;
  }
  return Failure(QdaError::kMemberNotFound, "no member " + std::string(entry_name));
}

// Writes value least significant byte first into out[at] through out[at + 3]; out must already be
// large enough to hold those four bytes.
void PutLE32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) {
    out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

}  // namespace

// Only the two not-found errors map to kFileNotFound; every other value, kNone included, maps to
// kFileVerErr.
TErrorKind QdaErrorKind(QdaError error) {
  const bool missing = error == QdaError::kFileNotFound || error == QdaError::kMemberNotFound;
  return missing ? TErrorKind::kFileNotFound : TErrorKind::kFileVerErr;
}

std::string QdaFailText(QdaError error, std::string_view loader) {
  return ErrorText(QdaErrorKind(error), loader);
}

QdaBytes QdaReadFile(const std::filesystem::path& file_name, std::size_t max_bytes) {
  // kRefuse leaves a file above max_bytes unread, and it is reported as kTooLarge.
  platform::FileBytes read = platform::ReadFile(file_name, max_bytes, platform::SizeRule::kRefuse);
  switch (read.error) {
    case platform::FileError::kNone: {
      QdaBytes result;
      result.bytes = std::move(read.bytes);
      return result;
    }
    case platform::FileError::kMissing:
      return Failure(QdaError::kFileNotFound, read.reason);
    case platform::FileError::kTooLarge:
      return Failure(QdaError::kTooLarge, read.reason);
    // Every remaining platform error becomes kReadFailed and keeps the platform's reason.
    default:
      return Failure(QdaError::kReadFailed, read.reason);
  }
}

QdaResult QdaCheckDigest(std::span<const std::uint8_t> file, int n_words) {
  // n_words sets where hashing starts, since n_words × 4 bytes are skipped as the stored digest:
  // an archive skips 32 bytes, a record file 4.
  if (n_words < 1 || n_words > kDigestWords) {
    return {QdaError::kBadArgument, "digest words " + std::to_string(n_words) + " outside 1..8"};
  }
  // For 8 words this is 32 bytes; a file shorter than that is refused before any hashing.
  const std::size_t stored_bytes = static_cast<std::size_t>(n_words) * kDigestWordBytes;
  if (file.size() < stored_bytes) {
    return {QdaError::kBadHeader,
            "shorter than its " + std::to_string(stored_bytes) + " digest bytes"};
  }
  // The hash covers every byte after the digest words, and only the first computed word is
  // compared with the file's first four bytes.
  const std::array<std::uint8_t, 32> computed = StoredDigest(file.subspan(stored_bytes));
  if (!std::equal(computed.begin(), computed.begin() + kDigestWordBytes, file.begin())) {
    return {QdaError::kBadDigest, "stored digest differs from the contents'"};
  }
  return {};
}

QdaResult QdaCheckMagic(std::span<const std::uint8_t> file) {
  if (file.size() < kQdaHeaderBytes) {
    return ShortHeader();
  }
  // offsetof on the packed header puts Magic at byte 32, straight after the digest.
  if (std::memcmp(file.data() + offsetof(TQDAHeader, Magic), kMagic, sizeof(kMagic)) != 0) {
    return {QdaError::kBadTagOrVersion, "no archive magic"};
  }
  return {};
}

QdaResult QdaCheckTag(std::span<const std::uint8_t> file, std::string_view tag) {
  if (file.size() < kQdaHeaderBytes) {
    return ShortHeader();
  }
  // A tag shorter than four also compares the NUL that ends it.
  const std::array<char, 4> expected = StoredTag(tag);
  // Compares min(size, 3) + 1 bytes. "PAL" compares 4, the last being the NUL that StoredTag left.
  // "TEAMS" also compares 4, so its cut form "TEAM" matches. An empty tag compares only one NUL.
  const std::size_t compared = std::min<std::size_t>(tag.size(), 3) + 1;
  if (std::memcmp(file.data() + offsetof(TQDAHeader, Tag), expected.data(), compared) != 0) {
    return {QdaError::kBadTagOrVersion,
            "tag is not " + std::string(expected.data(), strnlen(expected.data(), compared))};
  }
  return {};
}

QdaResult QdaCheckHeader(std::span<const std::uint8_t> file, std::string_view tag, std::uint8_t v0,
                         std::uint8_t v1, std::uint8_t v2) {
  // Magic is checked before tag and tag before version, so the first field that fails decides the
  // reason returned.
  if (QdaResult magic = QdaCheckMagic(file); !magic.ok()) {
    return magic;
  }
  if (QdaResult tagged = QdaCheckTag(file, tag); !tagged.ok()) {
    return tagged;
  }
  const std::uint8_t* version = file.data() + offsetof(TQDAHeader, Version);
  if (version[0] != v0 || version[1] != v1 || version[2] != v2) {
    return {QdaError::kBadTagOrVersion, "version " + std::to_string(version[0]) + "." +
                                            std::to_string(version[1]) + "." +
                                            std::to_string(version[2]) + " is not the one read"};
  }
  return {};
}

// Starts by resetting the object, so a failed Open leaves no bytes or entries from an earlier
// archive.
QdaResult TQDAStream::Open(const std::filesystem::path& file_name) {
  *this = TQDAStream();
  std::error_code ec;
  // When the path cannot be made absolute, the name as given is kept.
  file_name_ = std::filesystem::absolute(file_name, ec);
  if (ec) {
    file_name_ = file_name;
  }
  // No size limit applies here: QdaReadFile's default max_bytes is the largest size_t.
  QdaBytes read = QdaReadFile(file_name);
  if (read.error == QdaError::kFileNotFound) {
    return {};  // a missing archive simply has no members
  }
  if (!read.ok()) {
    // Set after the reset, so a file that is present but unreadable still reports Exists().
    exists_ = true;  // there, but unreadable
    return read;
  }
  // OpenBytes resets the whole object, file name included, so the absolute name is saved here and
  // put back afterwards.
  std::filesystem::path keep = file_name_;
  QdaResult opened = OpenBytes(std::move(read.bytes));
  file_name_ = std::move(keep);
  return opened;
}

QdaResult TQDAStream::OpenBytes(std::vector<std::uint8_t> bytes) {
  *this = TQDAStream();
  // Marked as existing before parsing, so even refused bytes report Exists(); open_ stays false
  // until the whole directory has passed.
  exists_ = true;
  ParsedArchive parsed;
  QdaResult parse;
  // Parses the local buffer; only on success is it moved into the object, so a refused buffer is
  // dropped.
  parse.error = ParseArchive(bytes, parsed, parse.reason);
  if (!parse.ok()) {
    return parse;
  }
  bytes_ = std::move(bytes);
  header_ = parsed.header;
  entries_ = std::move(parsed.entries);
  open_ = true;
  return {};
}

QdaResult TQDAStream::CheckDigest() const {
  if (!open_) {
    return NotOpen();
  }
  return QdaCheckDigest(bytes_, kDigestWords);
}

QdaResult TQDAStream::CheckHeader(std::string_view tag, std::uint8_t v0, std::uint8_t v1,
                                  std::uint8_t v2) const {
  if (!open_) {
    return NotOpen();
  }
  return QdaCheckHeader(bytes_, tag, v0, v1, v2);
}

QdaBytes TQDAStream::GetStream(std::string_view entry_name) const {
  // The entries were checked against bytes_ when the archive was opened.
  return LookUp(bytes_, header_, entries_, entry_name);
}

QdaResult QdaOpenChecked(TQDAStream& archive, const std::filesystem::path& file_name,
                         std::string_view tag, std::uint8_t v0, std::uint8_t v1, std::uint8_t v2) {
  // Open returns success for a missing file, so the Exists() test below is what turns absence into
  // kFileNotFound.
  QdaResult opened = archive.Open(file_name);
  if (!opened.ok()) {
    return opened;
  }
  const std::string name = file_name.string();
  if (!archive.Exists()) {
    return {QdaError::kFileNotFound, "file not found: " + name};
  }
  // The reasons from CheckDigest and CheckHeader are replaced by a message that names the file.
  if (!archive.CheckDigest().ok()) {
    return {QdaError::kBadDigest, "digest does not match: " + name};
  }
  if (!archive.CheckHeader(tag, v0, v1, v2).ok()) {
    return {QdaError::kBadTagOrVersion,
            "not a " + std::string(tag) + " archive of the version read: " + name};
  }
  return {};
}

// Parses the directory afresh on every call, unlike TQDAStream, so each extraction from raw bytes
// repeats the check.
QdaBytes QdaExtractFromStream(std::span<const std::uint8_t> archive, std::string_view entry_name) {
  ParsedArchive parsed;
  std::string reason;
  const QdaError error = ParseArchive(archive, parsed, reason);
  if (error != QdaError::kNone) {
    return Failure(error, reason);
  }
  return LookUp(archive, parsed.header, parsed.entries, entry_name);
}

std::array<std::uint8_t, kQdaRawRecordBytes> QdaReadRaw(std::span<const std::uint8_t> file) {
  std::array<std::uint8_t, kQdaRawRecordBytes> record{};
  // A file of 24 bytes or fewer yields all zeros; otherwise at most 232 bytes are copied, so a
  // 100-byte file fills 76 and leaves the rest zero.
  if (file.size() > kQdaRecordHeaderBytes) {
    const std::size_t n = std::min(record.size(), file.size() - kQdaRecordHeaderBytes);
    std::memcpy(record.data(), file.data() + kQdaRecordHeaderBytes, n);
  }
  return record;
}

QdaBytes QdaWriteArchive(std::string_view tag, std::uint8_t v0, std::uint8_t v1, std::uint8_t v2,
                         bool compress, std::span<const QdaMember> members) {
  for (const QdaMember& member : members) {
    // Every member is validated before any output is built, so a bad member yields no partial
    // archive.
    if (member.name.size() > kQdaMaxNameLength || member.name.find('\0') != std::string::npos) {
      return Failure(QdaError::kBadArgument,
                     "member name longer than 243 bytes or holding a NUL: " + member.name);
    }
    if (member.bytes.size() > kQdaMaxMemberBytes) {
      return Failure(QdaError::kBadArgument, "member too large: " + member.name);
    }
  }
  // The header and directory are reserved as zeros up front; each member is appended after them,
  // and its entry is filled in once its stored size is known.
  std::vector<std::uint8_t> out(kQdaHeaderBytes + members.size() * kQdaDirEntryBytes, 0);
  for (std::size_t i = 0; i < members.size(); ++i) {
    const QdaMember& member = members[i];
    const std::size_t offset = out.size();
    std::size_t stored;
    if (compress) {
      const std::vector<std::uint8_t> packed = BpeCompress(member.bytes);
      stored = packed.size();
      out.insert(out.end(), packed.begin(), packed.end());
    } else {
      stored = member.bytes.size();
      out.insert(out.end(), member.bytes.begin(), member.bytes.end());
    }
    // Checked after each append, before the offset and sizes are narrowed to 32 bits for the
    // directory.
    if (out.size() > std::numeric_limits<std::uint32_t>::max()) {
      return Failure(QdaError::kTooLarge, "archive would pass 4 GiB");
    }
    // Entry i starts at 256 + i × 256; offset, stored size and original size fill its first 12
    // bytes and the name the following 244.
    const std::size_t at = kQdaHeaderBytes + i * kQdaDirEntryBytes;
    PutLE32(out, at, static_cast<std::uint32_t>(offset));
    PutLE32(out, at + 4, static_cast<std::uint32_t>(stored));
    PutLE32(out, at + 8, static_cast<std::uint32_t>(member.bytes.size()));
    // Name bytes are copied without a terminator; the zeroed entry supplies the NUL for any name
    // shorter than 244 bytes.
    std::memcpy(out.data() + at + 12, member.name.data(), member.name.size());
  }
  TQDAHeader header{};
  std::memcpy(header.Magic, kMagic, sizeof(kMagic));
  const std::array<char, 4> stored_tag = StoredTag(tag);
  std::memcpy(header.Tag, stored_tag.data(), stored_tag.size());
  header.Version[0] = v0;
  header.Version[1] = v1;
  header.Version[2] = v2;
  // Written as exactly 1 or 0, the value that ParseArchive and LookUp test for.
  header.Compressed = compress ? 1 : 0;
  header.EntryCount = static_cast<std::uint32_t>(members.size());
  // This copy also writes 32 zero digest bytes, which the digest step below overwrites.
  std::memcpy(out.data(), &header, sizeof(header));
  const std::array<std::uint8_t, 32> digest =
      StoredDigest(std::span<const std::uint8_t>(out).subspan(32));
  std::memcpy(out.data(), digest.data(), digest.size());
  QdaBytes result;
  result.bytes = std::move(out);
  return result;
}

QdaBytes QdaBuildRecordFile(std::string_view tag, std::uint8_t v0, std::uint8_t v1,
                            std::span<const std::uint8_t> record, bool packed) {
  // The same 64 MiB cap that bounds archive members.
  if (record.size() > kQdaMaxMemberBytes) {
    return Failure(QdaError::kBadArgument, "record too large");
  }
  // 24 zero bytes reserve the header, which is filled in after the payload so that StoredSize is
  // known.
  std::vector<std::uint8_t> out(kQdaRecordHeaderBytes, 0);
  if (packed) {
    const std::vector<std::uint8_t> payload = BpeCompress(record);
    out.insert(out.end(), payload.begin(), payload.end());
  } else {
    out.insert(out.end(), record.begin(), record.end());
  }
  TQDAFileHeader header{};
  // Copies at most four tag bytes without changing their case, unlike StoredTag for archive
  // headers.
  for (std::size_t i = 0; i < sizeof(header.Tag) && i < tag.size(); ++i) {
    header.Tag[i] = tag[i];
  }
  header.Version[0] = v0;
  header.Version[1] = v1;
  header.StoredSize = static_cast<std::uint32_t>(out.size() - kQdaRecordHeaderBytes);
  header.OriginalSize = static_cast<std::uint32_t>(record.size());
  std::memcpy(out.data(), &header, sizeof(header));
  const std::array<std::uint8_t, 32> digest =
      StoredDigest(std::span<const std::uint8_t>(out).subspan(4));
  std::memcpy(out.data(), digest.data(), 4);
  QdaBytes result;
  result.bytes = std::move(out);
  return result;
}

QdaResult QdaCheckFileDigest(std::span<const std::uint8_t> file) {
  return QdaCheckDigest(file, 1);
}

QdaRecordHeader QdaReadRecordHeader(std::span<const std::uint8_t> file) {
  QdaRecordHeader read;
  if (file.size() >= kQdaRecordHeaderBytes) {
    std::memcpy(&read.header, file.data(), sizeof(read.header));
    // The size test above makes file.size() − 24 non-negative; a StoredSize of 0 passes and gives
    // an empty payload.
    if (read.header.StoredSize <= file.size() - kQdaRecordHeaderBytes) {
      return read;
    }
  }
  read.error = QdaError::kBadHeader;
  read.reason = "record header does not fit the file";
  return read;
}

QdaBytes QdaReadRecordPayload(std::span<const std::uint8_t> file) {
  const QdaRecordHeader read = QdaReadRecordHeader(file);
  if (!read.ok()) {
    return Failure(read.error, read.reason);
  }
  // The subspan stays inside the file because QdaReadRecordHeader bounded StoredSize.
  const auto payload = file.subspan(kQdaRecordHeaderBytes, read.header.StoredSize);
  QdaBytes result;
  result.bytes.assign(payload.begin(), payload.end());
  return result;
}

QdaBytes QdaReadCompressedFile(std::span<const std::uint8_t> file, std::size_t max_size,
                               platform::SizeRule rule) {
  // Bounds are checked here but the digest is not; QdaLoadPackedRecordFile checks it before
  // calling this.
  const QdaRecordHeader read = QdaReadRecordHeader(file);
  if (!read.ok()) {
    return Failure(read.error, read.reason);
  }
  const TQDAFileHeader& header = read.header;
  const auto payload = file.subspan(kQdaRecordHeaderBytes, header.StoredSize);
  // Under kRefuse an OriginalSize above max_size is refused before any decoding; any other rule
  // goes on to decode.
  if (header.OriginalSize > max_size && rule == platform::SizeRule::kRefuse) {
    return Failure(QdaError::kTooLarge, "record size " + std::to_string(header.OriginalSize) +
                                            " above " + std::to_string(max_size));
  }
  // kRefuse expands toward OriginalSize, capped at max_size. Any other rule asks only for the
  // first min(OriginalSize, max_size) bytes, so OriginalSize 5,000 with max_size 4,096 yields
  // 4,096.
  BpeResult expanded =
      rule == platform::SizeRule::kRefuse
          ? BpeExpand(payload, header.OriginalSize, max_size)
          : BpeExpandPrefix(payload, std::min<std::size_t>(header.OriginalSize, max_size),
                            max_size);
  if (!expanded.ok()) {
    // Only an overlong expansion maps to kTooLarge; every other decoder refusal becomes
    // kBadPackedData.
    return Failure(
        expanded.error == BpeError::kTooLong ? QdaError::kTooLarge : QdaError::kBadPackedData,
        BpeErrorText(expanded.error));
  }
  QdaBytes result;
  result.bytes = std::move(expanded.bytes);
  return result;
}

QdaBytes QdaLoadPackedRecordFile(const std::filesystem::path& file_name, std::size_t max_size,
                                 platform::SizeRule rule) {
  // No packing of a record of max_size bytes comes near this size: a larger
  // file is not one of ours, and is not read into memory.
  const std::size_t max_file = max_size > kQdaMaxMemberBytes
                                   ? static_cast<std::size_t>(-1)
                                   : kQdaRecordHeaderBytes + 2 * max_size + (64u << 10);
  // max_file from above: for max_size 1,000 it is 24 + 2,000 + 65,536 = 67,560 bytes, and for
  // max_size above 64 MiB no limit applies.
  QdaBytes read = QdaReadFile(file_name, max_file);
  if (!read.ok()) {
    return read;
  }
  // The digest is checked over the whole file before the header's sizes are used for decoding.
  if (!QdaCheckFileDigest(read.bytes).ok()) {
    return Failure(QdaError::kBadDigest, "digest mismatch: " + file_name.string());
  }
  QdaBytes record = QdaReadCompressedFile(read.bytes, max_size, rule);
  if (!record.ok()) {
    // A failure gets the file name put in front of its reason; a success passes through unchanged.
    record.reason = file_name.string() + ": " + record.reason;
  }
  return record;
}

}  // namespace qx
