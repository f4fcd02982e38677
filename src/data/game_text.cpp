/*
 * Formats the short texts the game shows and cuts Shift-JIS text at whole characters; each
 * function stands alone and keeps no state.
 */
#include "data/game_text.h"

#include <algorithm>

namespace qx {

std::string ZeroPadStr(int32_t v, int32_t digits) {
  const std::string plain = std::to_string(std::max(v, 0));
  // A non-negative int32 has at most 10 decimal digits, so 11 or more could never cut anything.
  if (digits >= 11) {
    return plain;
  }
  const auto wanted = static_cast<size_t>(std::max(digits, 0));
  // ZeroPadStr(1234, 2) keeps the last two digits, "34"; ZeroPadStr(7, 3) pads to "007"; digits 0
  // gives an empty string.
  if (plain.size() >= wanted) {
    return plain.substr(plain.size() - wanted);
  }
  return std::string(wanted - plain.size(), '0') + plain;
}

std::string MicrosecText(uint32_t micros) {
  // "秒" (seconds) in Shift-JIS.
  return "( " + std::to_string(micros / 1000000u) + "." + std::to_string(micros / 1000u % 1000u) +
         "\x95\x62 )";
}

std::string ProgressDots(int32_t count) {
  const int32_t filled = std::clamp(count, 0, 10);
  return std::string(static_cast<size_t>(filled), '!') + std::string(10 - filled, '.');
}

std::string_view Cp932Prefix(std::string_view text, size_t max_bytes) {
  size_t length = 0;
  while (length < text.size()) {
    const auto c = static_cast<unsigned char>(text[length]);
    if (c == 0) {
      break;
    }
    // Bytes 0x81..0x9F and 0xE0..0xFC lead a double-byte character; "A" followed by two such
    // characters with max_bytes 4 keeps 3 bytes, because the second character would end at byte 5.
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    const size_t width = lead ? 2 : 1;
    if (length + width > max_bytes || length + width > text.size()) {
      break;
    }
    length += width;
  }
  return text.substr(0, length);
}

std::vector<std::string_view> SplitTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
      start = ++i;
      continue;
    }
    ++i;
  }
  if (start < text.size()) {
    lines.push_back(text.substr(start));
  }
  return lines;
}

}  // namespace qx
