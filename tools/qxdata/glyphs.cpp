#include "glyphs.h"

#include "data/kana_name.h"
#include "platform/text_codec.h"

namespace qxdata {

namespace {

// Second bytes of lead byte 0x81 that the text drawer maps (its symbol table
// and the low line that stands for a blank).
constexpr uint8_t kSymbols[] = {0x5B, 0x7C, 0x49, 0x48, 0x95, 0x41, 0x42, 0x63, 0x45, 0x43,
                                0x44, 0x5E, 0x46, 0x69, 0x6A, 0x75, 0x76, 0x9A, 0x99, 0x83,
                                0x84, 0x93, 0xAA, 0xAB, 0xA9, 0xA8, 0x97, 0x51};

bool Drawable(uint8_t lead, uint8_t second) {
  if (lead == 0x82) {
    return (second >= 0x4F && second <= 0x58) || (second >= 0x60 && second <= 0x79) ||
           (second >= 0x81 && second <= 0x9A) || (second >= 0x9F && second <= 0xF1);
  }
  if (lead == 0x81) {
    for (const uint8_t s : kSymbols) {
      if (s == second) {
        return true;
      }
    }
  }
  return false;
}

std::string CharText(std::string_view cp932, size_t i) {
  return platform::Cp932ToUtf8(cp932.substr(i, i + 1 < cp932.size() ? 2 : 1));
}

}  // namespace

bool ToGameText(std::string_view utf8, std::string& cp932) {
  std::string wide;
  for (const char c : utf8) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
      // U+FF10.. digits, U+FF21.. capitals, U+FF41.. small letters: EF BC 90.., EF BC A1..,
      // EF BD 81..
      const unsigned code = 0xFF00u + static_cast<unsigned char>(c) - 0x20u;
      wide.push_back(static_cast<char>(0xE0 | (code >> 12)));
      wide.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      wide.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (c == ' ') {
      wide += "\xEF\xBC\xBF";  // U+FF3F full-width low line: the game's blank
    } else {
      wide.push_back(c);
    }
  }
  cp932 = platform::Utf8ToCp932(wide);
  // A character without a CP932 form comes back as "?"; the sources never
  // hold a half-width "?" of their own after the widening above.
  return cp932.find('?') == std::string::npos;
}

bool FontCanDraw(std::string_view cp932, std::string& bad) {
  for (size_t i = 0; i < cp932.size(); i += 2) {
    const uint8_t lead = static_cast<uint8_t>(cp932[i]);
    const uint8_t second = i + 1 < cp932.size() ? static_cast<uint8_t>(cp932[i + 1]) : 0;
    if (!Drawable(lead, second)) {
      bad = CharText(cp932, i);
      return false;
    }
  }
  return true;
}

bool RosterNameCode(std::string_view cp932, NameScript script, std::array<uint8_t, 8>& code,
                    std::string& why) {
  const bool latin = script == NameScript::kLatin;
  const size_t most = latin ? 6 : 8;
  if (cp932.empty()) {
    why = "empty name";
    return false;
  }
  if (cp932.size() % 2 != 0 || cp932.size() > 2 * most) {
    why = "a name holds 1 to " + std::to_string(most) + " full-width characters";
    return false;
  }
  code = qx::KanaNameToCode(cp932);
  const auto& table = qx::KanaNameTable();
  for (size_t i = 0; i < cp932.size() / 2; ++i) {
    const uint8_t c = code[i];
    const bool hiragana = c >= 1 && c <= 81;
    const bool capital = c >= 164 && c <= 189;
    const bool digit = c >= 216 && c <= 225;
    std::string bad;
    if ((!capital && !digit && (latin || !hiragana)) || !FontCanDraw(table[c], bad)) {
      why = "character \"" + CharText(cp932, 2 * i) + "\" is not " +
            (latin ? "a Latin capital or a digit" : "a hiragana, a Latin capital or a digit");
      return false;
    }
  }
  return true;
}

}  // namespace qxdata
