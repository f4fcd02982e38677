// Scripted key words: one token a frame, for tests that drive menus by pad.
#pragma once

#include <string_view>
#include <utility>

#include "sound_input/key_word.h"

namespace qx::test {

// Key words of one frame from a token: U D L R (directions), 1 2 3 (buttons), "." nothing;
// "a/b" gives pad 0 word a and pad 1 word b.
inline std::pair<TKeyWord, TKeyWord> TokenWords(std::string_view token) {
  TKeyWord w[2] = {0, 0};
  int pad = 0;
  for (const char c : token) {
    switch (c) {
      case '/':
        pad = 1;
        break;
      case 'U':
        w[pad] |= kKeyUp;
        break;
      case 'D':
        w[pad] |= kKeyDown;
        break;
      case 'L':
        w[pad] |= kKeyLeft;
        break;
      case 'R':
        w[pad] |= kKeyRight;
        break;
      case '1':
      case '2':
      case '3':
        w[pad] |= ButtonBit(c - '1');
        break;
      default:
        break;
    }
  }
  return {w[0], w[1]};
}

}  // namespace qx::test
