#include "data/game_record.h"

namespace qx {

void SetNameText(char (&name)[64], std::string_view text) {
  size_t length = 0;
  // Walk whole characters: a Shift-JIS lead byte takes its trail byte with it.
  while (length < text.size()) {
    const auto c = static_cast<unsigned char>(text[length]);
    if (c == 0) {
      break;
    }
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    const size_t width = lead ? 2 : 1;
    if (length + width > sizeof(name) - 1 || length + width > text.size()) {
      break;
    }
    length += width;
  }
  std::memset(name, 0, sizeof(name));
  std::memcpy(name, text.data(), length);
}

}  // namespace qx
