// Whole-file reads, replacing writes and line splitting for the small data
// files (option record, constant block dumps, ini files, message scripts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// Reads at most max_bytes from the start of the file. False with the reason
// when the file cannot be opened or read.
bool ReadFileBytes(const std::filesystem::path& file, std::size_t max_bytes,
                   std::vector<std::uint8_t>& out, std::string& error);

// Writes the bytes to a temporary file beside the target and renames it over
// the target, so a failed write never leaves a damaged file. False with the
// reason; the old file is then untouched.
bool WriteFileReplacing(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                        std::string& error);

// Splits text into lines at CR, LF or CR LF; a last line without a line end
// counts, a final line end adds no empty line. The views point into `text`.
std::vector<std::string_view> SplitTextLines(std::string_view text);

}  // namespace qx
