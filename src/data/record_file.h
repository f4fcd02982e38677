// The player record file: one TQXGameRecord in the single-record container
// (tag "GREC", version 0.0, byte-pair packed, one-word digest). Saving never
// destroys the old file on failure, and a damaged file is kept as a copy
// before anything replaces it.
#pragma once

#include <filesystem>
#include <string>

#include "data/game_record.h"
#include "platform/file_io.h"

namespace qx {

inline constexpr char kRecordFileName[] = "data\\qxrecord.nk2";
inline constexpr char kRecordTag[] = "GREC";

enum class TRecordLoadError : uint8_t {
  kNone = 0,  // the record bytes were read (Valid still to be checked by the caller)
  kMissing,   // no file
  kDamaged,   // unreadable, failed its digest, or refused while expanding
};

struct TRecordLoadResult : platform::Outcome<TRecordLoadError> {
  TQXGameRecord record{};           // the stored record when loaded, else zero
  std::filesystem::path kept_copy;  // where a damaged file was copied (empty if it could not be)
};

// Reads the record file through the packed-record loader of the archive code,
// which takes the first 13,460 bytes of a longer record (decoding stops there);
// a shorter record leaves the rest zero. A damaged file is first copied to DamagedCopyPath.
TRecordLoadResult LoadGameRecordFile(const std::filesystem::path& file);

// Writes the record (as given) through a temporary file renamed over the old one.
platform::FileResult SaveGameRecordFile(const std::filesystem::path& file,
                                        const TQXGameRecord& record);

// A free name beside the file for the copy of a damaged one:
// "<name>.damaged", else "<name>.damaged-2" ... "<name>.damaged-99"; empty
// when all of them are taken (an older copy is never overwritten).
std::filesystem::path DamagedCopyPath(const std::filesystem::path& file);

}  // namespace qx
