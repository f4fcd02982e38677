// A small text download over HTTPS only, with connect and total time limits
// and a size cap; used by the version check.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct HttpsText {
  bool ok = false;
  std::string body;    // on success
  std::string reason;  // on failure, for the log
};

// GET url (https:// only; any other scheme is refused unsent). Status 200 and at
// most max_bytes of body count as success; redirects are not followed.
HttpsText HttpsGetText(std::string_view url, long timeout_ms, size_t max_bytes);

}  // namespace platform
