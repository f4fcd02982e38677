// Fixed-size data files read from beside the executable.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qx {

// Reads buffer.size() bytes from the start of `name` in the executable's folder.
// A missing file logs name + "が見つかりません" to the display log. A shorter
// file fills what it has, zeroes the rest and gives false.
bool ReadFileBesideExe(std::string_view name, std::span<uint8_t> buffer);

}  // namespace qx
