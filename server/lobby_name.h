// The rules for a name in the lobby: it reads as Shift-JIS the way the game reads it, holds
// no control character, no space at either end and no " > " (which would let it pass for a
// chat line), and two names that read the same are one name: their keys, ICU's NFKC case
// fold of the text with runs of spaces made one, are equal (width, case, full-width spaces
// and compatibility forms such as the NEC circled digits all fold away). The name itself
// is kept as sent, for display.
#pragma once

#include <string>
#include <string_view>

#include "platform/outcome.h"

namespace qxlobby {

enum class TNameError {
  kNone,
  kUndecodable,  // not CP932 text
  kControl,      // a control character
  kEdgeSpace,    // a space (of any width) first or last
  kChatMark,     // " > " in it, of any width
};

struct TNameCheck {
  platform::Outcome<TNameError> Result;
  std::string Key;  // valid when Result.ok(): equal for names that read the same (UTF-8)
};

// Checks `name` (Shift-JIS, non-empty) and gives its key.
TNameCheck CheckName(std::string_view name);

}  // namespace qxlobby
