// File writes that never lose a player's data, and reads that never take more
// than the caller expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct FileResult {
  bool ok = false;
  std::string reason;  // why it failed, for the log; empty on success
};

// Writes bytes to a temporary file in the same folder, flushes it to the disk
// and renames it over `file`. On any failure the old file is left as it was,
// the temporary file is removed and the reason returned; nothing is thrown.
FileResult WriteFileAtomic(const std::filesystem::path& file, std::span<const uint8_t> bytes);

struct ReadResult {
  std::vector<uint8_t> bytes;
  bool ok = false;
  bool missing = false;  // the file does not exist
  std::string reason;
};

// Reads a whole file of at most max_bytes; a larger file is refused unread.
ReadResult ReadFileBounded(const std::filesystem::path& file, size_t max_bytes);

// Reads up to buffer.size() bytes from the start of the file; returns how many
// were read (the rest of the buffer is left as it was), or -1 when the file
// cannot be opened.
int64_t ReadFilePrefix(const std::filesystem::path& file, std::span<uint8_t> buffer);

// Copies a file, keeping the original; false (with the reason) on failure.
FileResult CopyFileKeep(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform
