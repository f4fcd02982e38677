// What the game's text drawer can put on screen, and the name codes of the
// roster. Sources are UTF-8; the game's texts are Shift-JIS (CP932).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qxdata {

// UTF-8 with ASCII capitals, digits and the blank turned into their
// full-width forms (the game draws no half-width characters), then CP932.
// False when a character has no CP932 form.
bool ToGameText(std::string_view utf8, std::string& cp932);

// True when the text drawer maps every two-byte character of `cp932` to a
// glyph (digits, Latin letters, hiragana and the listed symbols); `bad` gets
// the first character that it cannot draw, as UTF-8.
bool FontCanDraw(std::string_view cp932, std::string& bad);

// Which characters a roster name may use, and how many the game shows.
enum class NameScript {
  kJapanese,  // hiragana, Latin capitals and digits, up to 8 (the Japanese name)
  kLatin,     // Latin capitals and digits, up to 6 (the English name field)
};

// The roster's 8-byte name code of a name in `script`, each character one the
// text drawer draws; false with the reason.
bool RosterNameCode(std::string_view cp932, NameScript script, std::array<uint8_t, 8>& code,
                    std::string& why);

}  // namespace qxdata
