// The one HTTP client of the game: a GET or a multipart-form POST over http or
// https, with a connect time limit, a total time limit and a cap on the size of
// the answer. Used by the version check and by the lobby. Every failure of the
// transport comes back as an outcome; nothing throws.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/outcome.h"

namespace platform {
class Clock;
}  // namespace platform

namespace platform {

enum class HttpError {
  kNone = 0,
  kBadAddress,   // not an address of an allowed scheme; nothing was sent
  kUnreachable,  // no connection, and none waited for: refused, no route, unknown host
  kTimedOut,     // a time limit passed: no connection within the connect time, or no whole
                 // answer within the total time
  kTooLong,      // the answer passed the size cap
  kStatus,       // an answer other than 200 (its code is in `status`)
  kTransport,    // any other failure on the way (TLS, a cut connection, ...)
};

// Which address schemes a request may use.
enum class HttpSchemes {
  kHttpsOnly,    // the version check: never in clear
  kHttpOrHttps,  // the lobby: a LAN party runs it over plain http
};

struct HttpLimits {
  long connect_ms = 3000;         // time to open the connection
  long total_ms = 10000;          // time for the whole exchange
  size_t max_bytes = 256 * 1024;  // answer body cap
  HttpSchemes schemes = HttpSchemes::kHttpOrHttps;
  // When set, both times are measured on this clock (a test moves its own past them) and
  // checked at least once a second while the exchange waits; else curl's own timers keep them.
  const Clock* clock = nullptr;
};

// One text field of a multipart form; name and value are sent as raw bytes.
struct HttpField {
  std::string name;
  std::string value;
};

struct HttpReply : Outcome<HttpError> {
  long status = 0;   // the HTTP status when one was received
  std::string body;  // on success
};

// GET url. Status 200 and a body within the cap count as success; redirects
// are not followed.
HttpReply HttpGet(std::string_view url, const HttpLimits& limits);

// POST url with the fields as a multipart form; success as for HttpGet.
HttpReply HttpPostForm(std::string_view url, std::span<const HttpField> fields,
                       const HttpLimits& limits);

}  // namespace platform
