/*
 * Maps 8-byte name codes to Shift-JIS text through one 256-entry table of double-byte characters
 * that is built on first use. KanaNameToCode runs the table backwards through a map built from it,
 * and the code-to-name functions join the table entries of one code.
 */
#include "data/kana_name.h"

#include <algorithm>
#include <unordered_map>

namespace qx {

namespace {

std::string DoubleByte(uint16_t code) {
  // High byte first: 0x8140 becomes the bytes 0x81, 0x40.
  return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

std::array<std::string, 256> BuildKanaTable() {
  std::array<std::string, 256> table;
  // i counts the entries filled so far. The loops below fill 228 of them (1+81+82+52+10+2), and
  // the star pads the rest up to 256.
  int i = 0;
  table[i++] = DoubleByte(0x8140);               // full-width space
  for (uint16_t c = 0x829F; c <= 0x82F1; ++c) {  // hiragana, without wi and we
    if (c != 0x82EE && c != 0x82EF) {
      table[i++] = DoubleByte(c);
    }
  }
  for (uint16_t c = 0x8340; c <= 0x8394; ++c) {  // katakana, without WI and WE
    if (c != 0x837F && c != 0x8390 && c != 0x8391) {
      table[i++] = DoubleByte(c);
    }
  }
  for (uint16_t c = 0x8260; c <= 0x8279; ++c) {  // A..Z
    table[i++] = DoubleByte(c);
  }
  for (uint16_t c = 0x8281; c <= 0x829A; ++c) {  // a..z
    table[i++] = DoubleByte(c);
  }
  for (uint16_t c = 0x824F; c <= 0x8258; ++c) {  // 0..9
    table[i++] = DoubleByte(c);
  }
  table[i++] = DoubleByte(0x815B);  // long vowel mark
  table[i++] = DoubleByte(0x817C);  // full-width minus
  while (i < 256) {
    table[i++] = DoubleByte(0x819A);  // black star
  }
  return table;
}

std::string CodeToName(std::span<const uint8_t, 8> code, int32_t last) {
  const auto& table = KanaNameTable();
  // last=-3 yields one character and last=12 yields eight, so code is never read past its 8 bytes.
  const int32_t end = std::clamp(last, 0, 7);
  std::string name;
  for (int32_t i = 0; i <= end; ++i) {
    name += table[code[static_cast<size_t>(i)]];
  }
  return name;
}

}  // namespace

const std::array<std::string, 256>& KanaNameTable() {
  static const std::array<std::string, 256> table = BuildKanaTable();
  return table;
}

std::array<uint8_t, 8> KanaNameToCode(std::string_view text) {
  static const std::unordered_map<std::string, uint8_t> index_of = [] {
    std::unordered_map<std::string, uint8_t> map;
    const auto& table = KanaNameTable();
    for (int i = 0; i < 256; ++i) {
      // Entries 228-255 are all the same star, so it encodes as 228.
      map.emplace(table[static_cast<size_t>(i)], static_cast<uint8_t>(i));  // first one wins
    }
    return map;
  }();
  std::array<uint8_t, 8> code{};
  // Two bytes make one character: 5 bytes of text give 2 characters and a dropped odd byte, and
  // longer texts are cut to 8.
  const size_t characters = std::min<size_t>(text.size() / 2, 8);
  for (size_t i = 0; i < characters; ++i) {
    const auto found = index_of.find(std::string(text.substr(2 * i, 2)));
    // An unknown pair gets code 0, the same code as the full-width space.
    code[i] = found != index_of.end() ? found->second : 0;
  }
  return code;
}

std::string KanaCodeToName(std::span<const uint8_t, 8> code, int32_t last) {
  return CodeToName(code, last);
}

std::string KanaCodePairToName(std::span<const uint8_t, 8> first,
                               std::span<const uint8_t, 8> second, int32_t last) {
  // Code 0 is the full-width space, so a first name that starts with it is passed over for second.
  return CodeToName(first[0] != 0 ? first : second, last);
}

}  // namespace qx
