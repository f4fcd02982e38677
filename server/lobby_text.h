// Small helpers for the lobby's values: every value is opaque Shift-JIS bytes
// that the service stores and echoes inside a line-based reply, so line breaks
// and NUL are removed, lengths are bounded without splitting a double-byte
// character, and numbers are read as plain decimal integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/outcome.h"

namespace qxlobby {

// The longest decimal number accepted: a sign and ten digits (a u32 or an i32).
inline constexpr std::size_t kMaxNumberChars = 11;

// `value` without CR, LF and NUL, which would break or inject reply lines.
std::string StripLineBreaks(std::string_view value);

// The longest prefix of `text` of at most `max_bytes` that ends on a character
// boundary, so a cut never leaves half of a double-byte character.
std::string_view CutShiftJis(std::string_view text, std::size_t max_bytes);

enum class TNumberError { kNone, kEmpty, kTooLong, kNotANumber, kOutOfRange };

struct TParsedNumber {
  platform::Outcome<TNumberError> Result;
  std::int64_t Value = 0;  // valid when Result.ok()
};

// A decimal integer in min..max: an optional '-' and digits, nothing else.
TParsedNumber ParseInteger(std::string_view text, std::int64_t min, std::int64_t max);

// HH:MM:SS of the day (UTC) at `now_ms`, milliseconds since the Unix epoch.
std::string ClockText(std::int64_t now_ms);

}  // namespace qxlobby
