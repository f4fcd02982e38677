// One table from the Linux input layer's key numbers (what the X server's key
// code minus 8 gives) to the key codes the configuration record stores.
#include <array>
#include <cstdint>
#include <utility>

#include "platform/key_mouse_state.h"

namespace platform {

namespace {

constexpr uint32_t kLastMainBlockKey = 83;  // keypad "." : the main block is numbered alike

// Keys outside the main block: Linux number, record code.
constexpr std::pair<uint32_t, uint8_t> kOtherKeys[] = {
    {85, 0x94},   // zenkaku/hankaku (kanji)
    {86, 0x56},   // the key beside left shift on 102-key boards
    {87, 0x57},   // F11
    {88, 0x58},   // F12
    {89, 0x73},   // ro
    {92, 0x79},   // henkan (convert)
    {93, 0x70},   // katakana/hiragana (kana)
    {94, 0x7B},   // muhenkan (no convert)
    {96, 0x9C},   // keypad enter
    {97, 0x9D},   // right control
    {98, 0xB5},   // keypad /
    {99, 0xB7},   // print screen / sysrq
    {100, 0xB8},  // right alt
    {102, 0xC7},  // home
    {103, 0xC8},  // up
    {104, 0xC9},  // page up
    {105, 0xCB},  // left
    {106, 0xCD},  // right
    {107, 0xCF},  // end
    {108, 0xD0},  // down
    {109, 0xD1},  // page down
    {110, 0xD2},  // insert
    {111, 0xD3},  // delete
    {117, 0x8D},  // keypad =
    {119, 0xC5},  // pause
    {124, 0x7D},  // yen
    {125, 0xDB},  // left meta
    {126, 0xDC},  // right meta
    {127, 0xDD},  // menu (compose)
};

constexpr size_t kLinuxKeyLimit = 128;

constexpr std::array<uint8_t, kLinuxKeyLimit> BuildTable() {
  std::array<uint8_t, kLinuxKeyLimit> table{};
  for (uint32_t k = 1; k <= kLastMainBlockKey; ++k) {
    table[k] = static_cast<uint8_t>(k);
  }
  for (const auto& [linux_code, code] : kOtherKeys) {
    table[linux_code] = code;
  }
  return table;
}

constexpr std::array<uint8_t, kLinuxKeyLimit> kTable = BuildTable();

}  // namespace

int KeyCodeFromLinuxKey(uint32_t linux_code) {
  return linux_code < kLinuxKeyLimit ? kTable[linux_code] : 0;
}

}  // namespace platform
