// Random bytes from the system's cryptographic generator, for session tokens
// and password salts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/outcome.h"

namespace qxlobby {

enum class TRandomError { kNone, kUnavailable };

// Fills `bytes`; fails only when the generator cannot be seeded.
platform::Outcome<TRandomError> FillRandom(std::span<std::uint8_t> bytes);

// `bytes` as lower-case hexadecimal digits.
std::string HexText(std::span<const std::uint8_t> bytes);

}  // namespace qxlobby

namespace qxlobby {

// True when both texts are equal, compared in time that does not depend on
// where they differ (for secrets such as session tokens).
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace qxlobby
