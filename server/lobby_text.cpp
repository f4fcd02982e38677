/*
 * Helpers that bound and read the lobby's text values. CR, LF and NUL are dropped, a cut is placed
 * by walking Shift-JIS character widths from the start, integers are read with std::from_chars
 * after cheap length checks, and a millisecond time is printed as a time of day. No function keeps
 * state between calls.
 */
#include "lobby_text.h"

#include <charconv>
#include <cstdio>

namespace qxlobby {
namespace {

// Shift-JIS lead bytes: the first byte of a double-byte character.
constexpr unsigned char kLeadLowFirst = 0x81;
constexpr unsigned char kLeadLowLast = 0x9F;
constexpr unsigned char kLeadHighFirst = 0xE0;
constexpr unsigned char kLeadHighLast = 0xFC;

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerMinute = 60;

// True only for bytes that open a two-byte Shift-JIS character; every other byte counts as one
// wide when the text is walked from its start.
bool IsLeadByte(unsigned char byte) {
  return (byte >= kLeadLowFirst && byte <= kLeadLowLast) ||
         (byte >= kLeadHighFirst && byte <= kLeadHighLast);
}

}  // namespace

std::string StripLineBreaks(std::string_view value) {
  std::string clean;
  clean.reserve(value.size());
  for (const char c : value) {
    if (c != '\r' && c != '\n' && c != '\0') {
      clean.push_back(c);
    }
  }
  return clean;
}

std::string_view CutShiftJis(std::string_view text, std::size_t max_bytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    // A character that would cross `max_bytes` stops the walk: with max 2, "a" followed by a
    // two-byte character gives "a", never "a" and half a character.
    const std::size_t width = IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    if (end + width > max_bytes) {
      break;
    }
    end += width;
  }
  // A lead byte as the last byte still counts two, so `end` can pass the size by one; the min
  // keeps substr inside the text.
  return text.substr(0, std::min(end, text.size()));
}

TParsedNumber ParseInteger(std::string_view text, std::int64_t min, std::int64_t max) {
  TParsedNumber parsed;
  if (text.empty()) {
    parsed.Result = {TNumberError::kEmpty, "empty number"};
    return parsed;
  }
  // Checked before parsing, so no text longer than 11 characters reaches from_chars, and 11
  // characters cannot overflow int64.
  if (text.size() > kMaxNumberChars) {
    parsed.Result = {TNumberError::kTooLong, "number too long"};
    return parsed;
  }
  std::int64_t value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars takes a leading '-' but no '+', space or trailing text; stop != end refuses "12a".
  if (error != std::errc() || stop != end) {
    parsed.Result = {TNumberError::kNotANumber, "not a decimal integer"};
    return parsed;
  }
  if (value < min || value > max) {
    parsed.Result = {TNumberError::kOutOfRange, "number out of range"};
    return parsed;
  }
  parsed.Value = value;
  return parsed;
}

std::string ClockText(std::int64_t now_ms) {
  // Division truncates toward zero, so before the epoch the remainder is negative: -1000 ms gives
  // -1, and adding a day makes it 86399, "23:59:59".
  std::int64_t second = (now_ms / kMsPerSecond) % kSecondsPerDay;
  if (second < 0) {
    second += kSecondsPerDay;
  }
  char text[16];
  std::snprintf(text, sizeof(text), "%02d:%02d:%02d", static_cast<int>(second / kSecondsPerHour),
                static_cast<int>(second % kSecondsPerHour / kSecondsPerMinute),
                static_cast<int>(second % kSecondsPerMinute));
  return text;
}

}  // namespace qxlobby
