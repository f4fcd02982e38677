// The rules for a name in the lobby: it reads as Shift-JIS the way the game reads it, holds
// no control character and no character without an agreed look (private use, unassigned),
// no space at either end, nothing that reads as the chat's mark between spaces (so no name
// passes for a chat line) and not the words of the lobby's notices (so no name passes for a
// notice); and two names that read alike are one name. Their keys are equal: ICU's NFKC case
// fold of the text, after any ゛ or ゜ written beside a kana is joined to it, taken to its
// confusable skeleton, with runs of spaces made one (width, case, full-width spaces,
// compatibility forms such as the NEC circled digits and letters of other scripts that look
// the same all fold away). The name itself is kept as sent, for display.
#pragma once

#include <string>
#include <string_view>

#include "platform/outcome.h"

namespace qxlobby {

enum class TNameError {
  kNone,
  kUndecodable,  // not CP932 text
  kControl,      // a control character
  kPrivateUse,   // a private-use or unassigned character: no two fonts agree on its look
  kEdgeSpace,    // a space (of any width) first or last
  kChatMark,     // a run of ">" or its look-alikes between spaces, of any width
  kNotice,       // the words of a login or logout notice, spaces aside
};

struct TNameCheck {
  platform::Outcome<TNameError> Result;
  std::string Key;  // valid when Result.ok(): equal for names that read alike (UTF-8)
};

// Checks `name` (Shift-JIS, non-empty) and gives its key.
TNameCheck CheckName(std::string_view name);

}  // namespace qxlobby
