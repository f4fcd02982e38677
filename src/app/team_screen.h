// What the team select, the versus card and the position select share: the
// pad queries of one player, the rating labels, the member rows and the
// item-sheet digits, and the Shift-JIS form of their texts.
#pragma once

#include <cstdint>
#include <string>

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
inline constexpr int32_t kTeams = 24;
inline constexpr int32_t kMembersPerTeam = 7;
inline constexpr int32_t kBlinkFrames = 30;  // the blink counter wraps here
inline constexpr int32_t kBlinkOn = 15;      // below: the blinking thing shows

// Button indexes of the pad queries.
inline constexpr int kButton1 = 0;
inline constexpr int kButton2 = 1;
inline constexpr int kButton3 = 2;

// Shift-JIS text of a UTF-8 literal.
std::string Sjis(const char* Utf8);

// One player's pad as the menus read it; a missing pad reads nothing.
struct TMenuPad {
  TDIVEK* Pad = nullptr;
  bool Pressed(int Button) const;
  bool Dir(TPadDir D) const;
  bool Repeat(TPadDir D) const;
};

// The eight rating labels of a side at x = 152 side + 184, y = 96 + 16 row.
void DrawRatingLabels(TMenuPainter& Painter, bool English, int32_t Side, int32_t Variant);
// The member's name at (152 side + 128, 96 + 16 row), and its head at (152 side + 112,
// 92 + 16 row) when asked.
void DrawMemberRow(TMenuPainter& Painter, TRosterView& Roster, bool English, int32_t Side,
                   int32_t Team, int32_t Member, int32_t Variant, bool WithHead);
// A number 0..99 as item-sheet digits: the tens cell at x (only when ShowTens or the value has
// two digits), the units cell at x + 8.
void DrawItemDigits(TRosterView& Roster, int32_t Value, int32_t X, int32_t Y, bool ShowTens);
// A number 0..99 as two full-width digits (Shift-JIS), "０３" for 3.
std::string TwoDigits(int32_t Value);
// A team number from the settings or a peer, kept inside the roster (0 when out of range).
int32_t TeamInRange(int32_t Team);

}  // namespace qx
