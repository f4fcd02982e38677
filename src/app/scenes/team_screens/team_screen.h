// What the team select, the versus card and the position select share: the
// pad queries of one player, the rating labels, the member rows and the
// item-sheet digits, and the Shift-JIS form of their texts.
#pragma once

#include <cstdint>
#include <string>

#include "match/char_rec.h"
#include "sound_input/key_word.h"

namespace qx {

class TDIVEK;
class TMenuPainter;
class TRosterView;

inline constexpr int32_t kMenuLayer = 12;      // backgrounds, markers
inline constexpr int32_t kMenuTextLayer = 13;  // texts and pictures above them
inline constexpr int32_t kSideDx = 152;        // side 1 stands this far right of side 0
inline constexpr int32_t kRatingRows = 8;
inline constexpr int32_t kRowsTop = 96;  // the first member or rating row
inline constexpr int32_t kRowDy = 16;
inline constexpr int32_t kBlinkFrames = 30;  // the blink counter wraps here
inline constexpr int32_t kBlinkOn = 15;      // below: the blinking thing shows

// Button indexes of the pad queries.
inline constexpr int kButton1 = 0;
inline constexpr int kButton2 = 1;
inline constexpr int kButton3 = 2;

// Shift-JIS text of a UTF-8 literal.
std::string Sjis(const char* utf8);

// One player's pad as the menus read it; a missing pad reads nothing.
struct TMenuPad {
  TDIVEK* Pad = nullptr;
  bool Pressed(int button) const;
  bool Dir(TPadDir d) const;
  bool Repeat(TPadDir d) const;
};

// The eight rating labels of a side at x = 152 side + 184, y = 96 + 16 row.
void DrawRatingLabels(TMenuPainter& painter, bool english, int32_t side, int32_t variant);
// The member's name at (152 side + 128, 96 + 16 row), and its head at (152 side + 112,
// 92 + 16 row) when asked.
void DrawMemberRow(TMenuPainter& painter, TRosterView& roster, bool english, int32_t side,
                   int32_t team, int32_t member, int32_t variant, bool with_head);
// A number 0..99 as item-sheet digits: the tens cell at x (only when ShowTens or the value has
// two digits), the units cell at x + 8.
void DrawItemDigits(TRosterView& roster, int32_t value, int32_t x, int32_t y, bool show_tens);
// A number 0..99 as two full-width digits (Shift-JIS), "０３" for 3.
std::string TwoDigits(int32_t value);
// A team number from the settings or a peer, kept inside the roster (0 when out of range).
int32_t TeamInRange(int32_t team);

}  // namespace qx
