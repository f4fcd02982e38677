// Shift-JIS as the game writes it (Windows code page 932, with its extensions such as the
// NEC characters and its own "～"): read into UTF-8 for the name rules, and the lobby's own
// texts written from UTF-8. Through the C library's iconv, as the game converts.
#pragma once

#include <string>
#include <string_view>

#include "platform/outcome.h"

namespace qxlobby {

enum class TDecodeError { kNone, kNoConverter, kNotCp932 };

struct TDecoded {
  platform::Outcome<TDecodeError> Result;
  std::string Utf8;  // valid when Result.ok()
};

// The text of `cp932` in UTF-8; refused whole when any byte sequence is not CP932.
TDecoded DecodeCp932(std::string_view cp932);

// `utf8` in CP932 (the caller's own texts, every character of which CP932 has).
std::string EncodeCp932(std::string_view utf8);

}  // namespace qxlobby
