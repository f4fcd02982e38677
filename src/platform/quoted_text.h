// Outside text as it goes into a one-line reason: quoted, cut to a few dozen
// characters and with anything unprintable shown as '?', so that bad input can
// neither flood a log nor break its lines.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline std::string QuotedText(std::string_view text) {
  constexpr std::size_t kShown = 40;
  constexpr unsigned char kFirstPrintable = 0x20;
  constexpr unsigned char kDelete = 0x7F;
  std::string shown(text.substr(0, kShown));
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < kFirstPrintable || byte >= kDelete) {
      c = '?';
    }
  }
  return "\"" + shown + (text.size() > kShown ? "...\"" : "\"");
}

}  // namespace platform
