// The key word: the state of one pad in one frame. Everything the match and
// the menus know about a player's controls is read from these 16 bits, and the
// same words drive local play and lock-step network play.
#pragma once

#include <cstdint>

namespace qx {

// Bits 0-7 buttons 1 to 8 (button n is bit n-1), bits 8-11 never set,
// bit 12 up, 13 down, 14 left, 15 right.
using TKeyWord = uint16_t;

inline constexpr TKeyWord kKeyButtonMask = 0x0FFF;  // every bit a button may use
inline constexpr TKeyWord kKeyDirMask = 0xF000;     // the four direction bits
inline constexpr TKeyWord kKeyUp = 0x1000;
inline constexpr TKeyWord kKeyDown = 0x2000;
inline constexpr TKeyWord kKeyLeft = 0x4000;
inline constexpr TKeyWord kKeyRight = 0x8000;

// A direction as the pad queries name it.
enum class TPadDir : uint8_t {
  kUp = 0,
  kDown = 1,
  kLeft = 2,
  kRight = 3,
};

inline constexpr int kPadButtonCount = 8;  // buttons 1..8, indexes 0..7
inline constexpr int kPadDirCount = 4;

// The bit of button index b (0..7); 0 for any other index.
constexpr TKeyWord ButtonBit(int b) {
  return (b >= 0 && b < kPadButtonCount) ? static_cast<TKeyWord>(1u << b) : 0;
}

// The bit of direction d.
constexpr TKeyWord DirBit(TPadDir d) {
  return static_cast<TKeyWord>(0x1000u << static_cast<unsigned>(d));
}

// One lock-step byte per frame: directions in bits 4-7, buttons 1 to 4 in
// bits 0-3. Buttons 5 to 8 do not travel.
constexpr uint8_t PackKey(TKeyWord w) {
  return static_cast<uint8_t>(((w & kKeyDirMask) >> 8) | (w & 0x000F));
}

// The key word a lock-step byte stands for.
constexpr TKeyWord UnpackKey(uint8_t b) {
  return static_cast<TKeyWord>(((b & 0xF0u) << 8) | (b & 0x0Fu));
}

}  // namespace qx
