/*
 * Pulls named fields out of a multipart/form-data body by searching it through string_views.
 * FormBoundary takes the boundary from the Content-Type, and ReadMultipartForm walks from one
 * delimiter to the next, naming each part by its Content-Disposition. Reading stops quietly at the
 * first fault and keeps the fields already added; an empty boundary yields an empty form.
 */
#include "multipart_form.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace qxlobby {
namespace {

constexpr std::string_view kMultipartType = "multipart/form-data";
constexpr std::string_view kBoundaryParam = "boundary=";
constexpr std::string_view kNameParam = "name=";
constexpr std::string_view kDisposition = "content-disposition:";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr std::string_view kDashes = "--";
constexpr std::size_t kMaxBoundaryChars = 70;  // RFC 2046's limit

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// The value of parameter `key` (with its '=') among the ';'-separated
// parameters of a header value, unquoted; nothing when it is absent.
std::optional<std::string_view> Parameter(std::string_view value, std::string_view key) {
  // The first item starting with `key` wins; `key` carries its '=', so "boundary=" does not match
  // "boundaryx=1". One pair of enclosing quotes is removed, with no unescaping.
  while (!value.empty()) {
    const std::size_t semicolon = value.find(';');
    const std::string_view item = TrimSpaces(value.substr(0, semicolon));
    value = semicolon == std::string_view::npos ? std::string_view() : value.substr(semicolon + 1);
    if (!StartsWithNoCase(item, key)) {
      continue;
    }
    std::string_view found = item.substr(key.size());
    if (found.size() >= 2 && found.front() == '"' && found.back() == '"') {
      found = found.substr(1, found.size() - 2);
    }
    return found;
  }
  return std::nullopt;
}

// The field name of a part from its header lines, or nothing without one.
std::optional<std::string_view> PartName(std::string_view head) {
  while (!head.empty()) {
    const std::size_t end = head.find(kLineEnd);
    const std::string_view line = head.substr(0, end);
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + kLineEnd.size());
    // Only the first Content-Disposition line counts, and only with its colon right after the
    // name.
    if (StartsWithNoCase(line, kDisposition)) {
      return Parameter(line.substr(kDisposition.size()), kNameParam);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string_view FormBoundary(std::string_view content_type) {
  const std::size_t semicolon = content_type.find(';');
  // The media type must be exactly multipart/form-data in any case, followed by a ';':
  // "multipart/form-data" alone gives "".
  if (!StartsWithNoCase(TrimSpaces(content_type.substr(0, semicolon)), kMultipartType) ||
      TrimSpaces(content_type.substr(0, semicolon)).size() != kMultipartType.size() ||
      semicolon == std::string_view::npos) {
    return {};
  }
  const std::string_view boundary =
      Parameter(content_type.substr(semicolon + 1), kBoundaryParam).value_or("");
  // Over 70 characters counts as no boundary, which ReadMultipartForm answers with an empty form.
  return boundary.size() > kMaxBoundaryChars ? std::string_view() : boundary;
}

TLobbyForm ReadMultipartForm(std::string_view body, std::string_view boundary) {
  TLobbyForm form;
  if (boundary.empty()) {
    return form;
  }
  const std::string first = std::string(kDashes) + std::string(boundary);
  const std::string between = std::string(kLineEnd) + first;
  std::size_t at = body.find(first);
  while (at != std::string_view::npos) {
    at += first.size();
    // Right after a delimiter, "--" ends the body and CRLF opens a part; anything else, padding
    // included, stops reading.
    if (body.substr(at).starts_with(kDashes) || !body.substr(at).starts_with(kLineEnd)) {
      break;  // the closing boundary, or a fault
    }
    at += kLineEnd.size();
    // The part's header lines end at a blank line; a part may have none.
    std::size_t value_start = 0;
    std::string_view head;
    // A CRLF at once means no header lines: head stays empty, PartName finds no name, and the part
    // is skipped while reading goes on.
    if (body.substr(at).starts_with(kLineEnd)) {
      value_start = at + kLineEnd.size();
    } else {
      const std::size_t head_end = body.find(kHeadEnd, at);
      if (head_end == std::string_view::npos) {
        break;
      }
      head = body.substr(at, head_end - at);
      value_start = head_end + kHeadEnd.size();
    }
    // A part ends only at CRLF plus the delimiter, so a last part without its closing delimiter is
    // dropped.
    const std::size_t next = body.find(between, value_start);
    if (next == std::string_view::npos) {
      break;
    }
    if (const std::optional<std::string_view> name = PartName(head)) {
      form.Add(*name, body.substr(value_start, next - value_start));
    }
    // Steps past the CRLF alone, leaving `at` on the delimiter for the next round:
    // "--b\r\n(head)\r\n\r\nlogin\r\n--b--" gives "login", then meets "--" and stops.
    at = next + kLineEnd.size();
  }
  return form;
}

}  // namespace qxlobby
