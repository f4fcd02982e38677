// The configuration record "data\qxcfg.vek" (written by the configuration tool
// and by the game) and the display settings record, both held by the global state.
#pragma once

#include <cstdint>

namespace qx {

// The record's language codes (Language).
inline constexpr uint32_t kLanguageNotChosen = 0;
inline constexpr uint32_t kLanguageJapanese = 1;
inline constexpr uint32_t kLanguageEnglish = 2;

#pragma pack(push, 1)
// Joystick buttons of one joystick in the configuration record.
struct TCfgJoyButtons {
  uint16_t Buttons[3];  // +0 device button numbers that drive buttons 1, 2 and 3
  uint8_t Unused[10];   // +6 not read by the game
};
static_assert(sizeof(TCfgJoyButtons) == 16);

struct TQXCfgRec {
  uint32_t PadDevice[2];      // +0   pad 0 and 1: 0 keyboard, 1-4 joystick 1-4
  uint8_t Unused8[8];         // +8   not read by the game
  uint16_t KeyCodes[12];      // +16  keyboard codes: up, down, left, right, buttons 1-8
  TCfgJoyButtons Joy[4];      // +40  per joystick
  uint16_t BgmVolume;         // +104 0-100 percent
  uint16_t SeVolume;          // +106 0-100 percent
  uint16_t SePanWidth;        // +108 stereo spread 0-4 (0 = no panning)
  uint16_t WindowSize;        // +110 0 double size (scale 2), otherwise normal (scale 1)
  uint32_t Language;          // +112 kLanguage... code
  uint8_t JoyAutoAssign;      // +116 non-zero: pad k takes joystick k when attached
  uint8_t InputInBackground;  // +117 joysticks read while the window is in the background
  uint8_t Unused118[2];       // +118 not read by the game
};
static_assert(sizeof(TQXCfgRec) == 120);

// Display settings; never read from or written to a file. Only UseD3D is ever
// set (to 1 at load), which keeps the display on plain 2D blits.
struct TDXINIRec {
  uint8_t UseD3D;    // +0 1: no Direct3D path
  uint8_t Rest[77];  // +1 all zero
};
static_assert(sizeof(TDXINIRec) == 78);
#pragma pack(pop)

}  // namespace qx
