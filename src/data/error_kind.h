// The kinds of the game's error text; each gives the text its prefix.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

enum class TErrorKind : int32_t {
  kFileNotFound = 0,  // "File Not Found : "
  kInitFailed = 1,    // "Init Failed : "
  kFileVerErr = 2,    // "File Ver Err : "
  kALibErr = 3,       // "ALib Err : "
  kOther = 4,         // "Err : "
};

// The kind's prefix followed by name ("File Not Found : QXData.nk2").
std::string ErrorText(TErrorKind kind, std::string_view name);

}  // namespace qx
