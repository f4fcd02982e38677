/*
 * Converts the UTF-8 script to Shift-JIS one line at a time. It drops a leading byte-order mark,
 * strips a CR before each LF and ends every output line with CRLF, so "a\nb" becomes "a\r\nb\r\n".
 * A final "\n" adds no empty line, because pos then passes the end.
 */
#include "message_source.h"

#include <algorithm>

#include "data_error.h"
#include "platform/text_codec.h"

namespace qxdata {

namespace {

constexpr size_t kLineBytes = 511 - 4;  // the loader appends "\e" to each message line

}  // namespace

std::string BuildMessageFile(std::string_view file, std::string_view utf8) {
  std::string out;
  constexpr std::string_view kBom = "\xEF\xBB\xBF";  // some editors start UTF-8 with it
  if (utf8.substr(0, kBom.size()) == kBom) {
    utf8.remove_prefix(kBom.size());
  }
  int line_no = 0;
  size_t pos = 0;
  while (pos < utf8.size()) {
    size_t end = utf8.find('\n', pos);
    if (end == std::string_view::npos) {
      end = utf8.size();
    }
    std::string_view line = utf8.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    ++line_no;
    pos = end + 1;
    const std::string sjis = platform::Utf8ToCp932(line);
    // A '?' in the output that the source line did not have is taken as a character the converter
    // could not map, so "a?b" passes while an unmapped character fails.
    if (std::count(sjis.begin(), sjis.end(), '?') != std::count(line.begin(), line.end(), '?')) {
      throw DataError(std::string(file), line_no, "a character has no Shift-JIS form");
    }
    if (sjis.size() > kLineBytes) {
      throw DataError(std::string(file), line_no,
                      "line of " + std::to_string(sjis.size()) + " bytes is longer than " +
                          std::to_string(kLineBytes));
    }
    out += sjis;
    out += "\r\n";
  }
  return out;
}

}  // namespace qxdata
