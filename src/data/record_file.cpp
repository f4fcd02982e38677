#include "data/record_file.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <system_error>

#include "data/bpe.h"
#include "data/qd_arc.h"

namespace qx {
namespace {

TRecordLoadResult Damaged(const std::filesystem::path& file, std::string reason) {
  TRecordLoadResult result;
  result.status = TRecordLoadStatus::kDamaged;
  result.reason = std::move(reason);
  const std::filesystem::path copy = DamagedCopyPath(file);
  const platform::FileResult copied = platform::CopyFileKeep(file, copy);
  if (copied.ok) {
    result.kept_copy = copy;
  } else {
    result.reason += "; " + copied.reason;
  }
  return result;
}

}  // namespace

std::filesystem::path DamagedCopyPath(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path candidate = file;
  candidate += ".damaged";
  for (int n = 2; n <= 99 && std::filesystem::exists(candidate, ec); ++n) {
    candidate = file;
    candidate += ".damaged-" + std::to_string(n);
  }
  return candidate;
}

TRecordLoadResult LoadGameRecordFile(const std::filesystem::path& file) {
  const platform::ReadResult read = platform::ReadFileBounded(file, kRecordFileMaxBytes);
  if (read.missing) {
    return {};
  }
  if (!read.ok) {
    return Damaged(file, read.reason);
  }
  const std::span<const uint8_t> bytes(read.bytes);
  if (!QdaCheckFileDigest(bytes)) {
    return Damaged(file, "digest mismatch");
  }
  TQDAFileHeader header{};
  if (!QdaReadRecordHeader(bytes, header)) {
    return Damaged(file, "record header does not fit the file");
  }
  // The size hint comes from the file: never let it ask for more than one record.
  const size_t hint = std::min<size_t>(header.OriginalSize, kGameRecordSize);
  const BpeResult expanded = BpeExpand(bytes.subspan(kQdaRecordHeaderBytes, header.StoredSize),
                                       hint, kRecordExpandMaxBytes);
  if (!expanded.ok()) {
    return Damaged(file, BpeErrorText(expanded.error));
  }
  TRecordLoadResult result;
  result.status = TRecordLoadStatus::kLoaded;
  std::memcpy(&result.record, expanded.bytes.data(),
              std::min<size_t>(expanded.bytes.size(), kGameRecordSize));
  return result;
}

platform::FileResult SaveGameRecordFile(const std::filesystem::path& file,
                                        const TQXGameRecord& record) {
  const auto* const raw = reinterpret_cast<const uint8_t*>(&record);
  const QdaBytes built =
      QdaBuildRecordFile(kRecordTag, 0, 0, std::span<const uint8_t>(raw, kGameRecordSize), true);
  if (!built.ok()) {
    return {false, "cannot build the record file: " + built.reason};
  }
  return platform::WriteFileAtomic(file, built.bytes);
}

}  // namespace qx
