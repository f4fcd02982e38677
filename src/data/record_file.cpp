/*
 * Loads and saves the player record file. LoadGameRecordFile reads the container through the
 * packed-record loader and tells a missing file apart from a damaged one. It then copies the
 * record bytes into a zeroed TQXGameRecord and refuses totals that break CheckRecordTotals. Each
 * damaged outcome goes through Damaged, which keeps a copy of the file under the first free name
 * from DamagedCopyPath before reporting. SaveGameRecordFile builds the whole container in memory
 * first, so a failed build never touches the file on disk.
 */
#include "data/record_file.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <system_error>

#include "data/qd_arc.h"
#include "data/record_ranges.h"

namespace qx {
namespace {

// The result is kDamaged with the given reason; when no name is free or the copy fails, that cause
// is appended to the reason and kept_copy stays empty.
TRecordLoadResult Damaged(const std::filesystem::path& file, std::string reason) {
  TRecordLoadResult result;
  result.error = TRecordLoadError::kDamaged;
  result.reason = std::move(reason);
  const std::filesystem::path copy = DamagedCopyPath(file);
  if (copy.empty()) {
    result.reason += "; no free name left for a copy";
    return result;
  }
  const platform::FileResult copied = platform::CopyFileKeep(file, copy);
  if (copied.ok()) {
    result.kept_copy = copy;
  } else {
    // A copy cut short (a full disk) is no copy: leaving it would also use up its name, and
    // after 99 failed starts no copy could ever be kept again.
    std::error_code ec;
    std::filesystem::remove(copy, ec);
    result.reason += "; " + copied.reason;
  }
  return result;
}

}  // namespace

std::filesystem::path DamagedCopyPath(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path candidate = file;
  candidate += ".damaged";
  // An error from exists counts as a free name. The loop tries ".damaged", then "-2" up to "-99";
  // when "-99" is taken too, n reaches 100 and the empty path comes back.
  for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
    if (n > 99) {
      return {};
    }
    candidate = file;
    candidate += ".damaged-" + std::to_string(n);
  }
  return candidate;
}

TRecordLoadResult LoadGameRecordFile(const std::filesystem::path& file) {
  const QdaBytes loaded =
      QdaLoadPackedRecordFile(file, kGameRecordSize, platform::SizeRule::kPrefix);
  // A missing file is reported as kMissing and is not copied.
  if (loaded.error == QdaError::kFileNotFound) {
    TRecordLoadResult missing;
    missing.error = TRecordLoadError::kMissing;
    missing.reason = loaded.reason;
    return missing;
  }
  if (!loaded.ok()) {
    return Damaged(file, loaded.reason);
  }
  TRecordLoadResult result;
  // An empty payload leaves the record all zero; a longer one is cut at kGameRecordSize.
  if (!loaded.bytes.empty()) {
    std::memcpy(&result.record, loaded.bytes.data(),
                std::min<size_t>(loaded.bytes.size(), kGameRecordSize));
  }
  // So a file that decodes and passes its digest can still be refused and copied as damaged.
  const TRangeCheck totals = CheckRecordTotals(result.record);
  if (!totals.ok()) {
    return Damaged(file, "record totals out of range: " + totals.reason);
  }
  return result;
}

platform::FileResult SaveGameRecordFile(const std::filesystem::path& file,
                                        const TQXGameRecord& record) {
  const auto* const raw = reinterpret_cast<const uint8_t*>(&record);
  const QdaBytes built =
      QdaBuildRecordFile(kRecordTag, 0, 0, std::span<const uint8_t>(raw, kGameRecordSize), true);
  if (!built.ok()) {
    return {platform::FileError::kWriteFailed, "cannot build the record file: " + built.reason};
  }
  return platform::WriteFileAtomic(file, built.bytes);
}

}  // namespace qx
