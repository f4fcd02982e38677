// Short texts the game shows (zero-padded numbers, timings, the loading dots)
// and the line splitting of its text files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// The last `digits` decimal digits of v with leading zeros ("007"); 11 digits
// or more give the plain decimal text. A negative v counts as 0, negative digits as 0.
std::string ZeroPadStr(int32_t v, int32_t digits);

// "( s.m秒 )" in Shift-JIS: whole seconds and then milliseconds, the
// milliseconds not padded (1.005 s gives "( 1.5秒 )").
std::string MicrosecText(uint32_t micros);

// Ten characters: "!" for positions 1..count, "." after; count clamped to 0..10.
std::string ProgressDots(int32_t count);

// The longest start of a Shift-JIS text that holds at most max_bytes bytes,
// stops before a NUL and never splits a double-byte character (a lead byte
// without its trail byte at the end is left out).
std::string_view Cp932Prefix(std::string_view text, size_t max_bytes);

// Splits text into lines at CR, LF or CR LF; a last line without a line end
// counts, a final line end adds no empty line. The views point into `text`.
std::vector<std::string_view> SplitTextLines(std::string_view text);

}  // namespace qx
