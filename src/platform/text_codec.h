// Shift-JIS (CP932, with the Windows extensions) <-> UTF-8. The game keeps
// and sends its texts as CP932; only what a Qt widget shows, or what a user
// types into one, crosses to UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// CP932 bytes -> UTF-8. A byte sequence that is not CP932 becomes U+FFFD and
// conversion goes on after it.
std::string Cp932ToUtf8(std::string_view cp932);

// UTF-8 -> CP932 bytes. A character CP932 cannot hold, or an invalid UTF-8
// sequence, becomes "?" and conversion goes on after it.
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace platform
