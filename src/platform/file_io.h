// The game's one file reader and one file writer: reads never take more than
// the caller expects, writes never lose a player's data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/outcome.h"

namespace platform {

enum class FileError : uint8_t {
  kNone = 0,
  kMissing,      // the file does not exist
  kTooLarge,     // larger than the caller's limit under SizeRule::kRefuse
  kReadFailed,   // exists but cannot be opened or read (a folder, no rights, ...)
  kWriteFailed,  // the folder or the disk refused the write
};

// What the reader does with a file larger than the caller's limit.
enum class SizeRule : uint8_t {
  kRefuse,  // the file is refused unread: kTooLarge
  kPrefix,  // the first max_bytes bytes are read, the rest ignored
};

using FileResult = Outcome<FileError>;

struct FileBytes : Outcome<FileError> {
  std::vector<uint8_t> bytes;  // empty on failure
};

// Reads a file under the caller's size rule; a file shorter than max_bytes is
// read whole.
FileBytes ReadFile(const std::filesystem::path& file, size_t max_bytes, SizeRule rule);

// Writes bytes to a temporary file in the same folder, flushes it to the disk
// and renames it over `file`. On any failure the old file is left as it was,
// the temporary file is removed and the reason returned; nothing is thrown.
FileResult WriteFileAtomic(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// The temporary files WriteFileAtomic and ProbeWritable leave behind when the process
// is killed in the middle: those in folder last changed before `before` are removed (a
// writer that started since may still be busy with its own). Returns how many went.
int RemoveStaleTempFiles(const std::filesystem::path& folder,
                         std::filesystem::file_time_type before);

// Whether files can be written in folder: a temporary file is written and removed again.
FileResult ProbeWritable(const std::filesystem::path& folder);

// A write past the process's file-size limit fails with a reason like any other instead
// of ending the process (SIGXFSZ ignored). Once, at the start.
void IgnoreFileSizeSignal();

// Copies a file, keeping the original.
FileResult CopyFileKeep(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform
