// A fixed-size text field of a record as text: up to its first NUL or its
// end, so a field without a terminator never reads past it.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace qx {

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace qx
