// The 8-byte name codes of players and teams and their Shift-JIS characters.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qx {

// The 256 characters of the 8-byte name codes, each one Shift-JIS double-byte
// character: 0 full-width space, 1-81 hiragana, 82-163 katakana, 164-215
// full-width letters, 216-225 digits, 226 "ー", 227 "－", 228-255 "★".
const std::array<std::string, 256>& KanaNameTable();

// Up to 8 double-byte characters of text -> their table indexes (0 for a
// character not in the table, 0 for the unused tail).
std::array<uint8_t, 8> KanaNameToCode(std::string_view text);

// Table characters of code[0..last]; last is clamped to 0..7.
std::string KanaCodeToName(std::span<const uint8_t, 8> code, int32_t last);

// KanaCodeToName of `first` when its byte 0 is not 0, else of `second`.
std::string KanaCodePairToName(std::span<const uint8_t, 8> first,
                               std::span<const uint8_t, 8> second, int32_t last);

}  // namespace qx
