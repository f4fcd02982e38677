/*
 * Implements the helpers the team select, the versus card and the position select share: text
 * conversion, pad queries that tolerate a missing pad, and the drawing of rating labels, member
 * rows and item-sheet digits at fixed places. Rows stack 16 apart from y 96, and side 1 always
 * stands 152 right of side 0. Both number helpers clamp to 0..99 before indexing, so no value
 * reaches past the ten digit cells or strings.
 */
#include "app/scenes/team_screens/team_screen.h"

#include "app/scene/menu_services.h"
#include "graphics/sheet_places.h"
#include "platform/text_codec.h"
#include "sound_input/di_vek.h"

namespace qx {

namespace {

// Both label tables hold kRatingRows entries and are indexed by row in DrawRatingLabels.
constexpr const char* kLabelsEnglish[kRatingRows] = {"ＡＴＴＡＣＫ", "ＢＯＤＹ",     "ＣＡＴＣＨ",
                                                     "ＤＡＳＨ",     "ＥＦＦＥＣＴ", "ＦＯＲＣＥ",
                                                     "ＧＵＴＳ",     "ＨＰ"};
constexpr const char* kLabelsJapanese[kRatingRows] = {
    "ぼーるぱわー", "しゅーとてく", "たまのきれ", "すばやさ",
    "きゃっちてく", "うたれづよさ", "がっつ",     "たいりょく"};

constexpr int32_t kDigitCell = 8;
constexpr int32_t kTensBase = 10;

}  // namespace

std::string Sjis(const char* utf8) {
  // Code page 932 is the Windows form of Shift-JIS.
  return platform::Utf8ToCp932(utf8);
}

bool TMenuPad::Pressed(int button) const {
  // A missing pad answers false to every query instead of being dereferenced.
  return Pad != nullptr && Pad->ButtonPressed(button);
}

bool TMenuPad::Dir(TPadDir d) const {
  return Pad != nullptr && Pad->DirPressed(d);
}

bool TMenuPad::Repeat(TPadDir d) const {
  return Pad != nullptr && Pad->DirRepeat(d);
}

void DrawRatingLabels(TMenuPainter& painter, bool english, int32_t side, int32_t variant) {
  const char* const* labels = english ? kLabelsEnglish : kLabelsJapanese;
  for (int32_t row = 0; row < kRatingRows; ++row) {
    // Row r lands at y = 96 + 16 r, so the eighth label sits at 208; on side 1 the x is 152 + 184
    // = 336.
    painter.DrawText(kSideDx * side + 184, kRowsTop + kRowDy * row, kMenuTextLayer,
                     Sjis(labels[row]), variant);
  }
}

void DrawMemberRow(TMenuPainter& painter, TRosterView& roster, bool english, int32_t side,
                   int32_t team, int32_t member, int32_t variant, bool with_head) {
  const int32_t y = kRowsTop + kRowDy * member;
  // The head is drawn 16 left of and 4 above the name, with its jaw.
  if (with_head) {
    roster.DrawHead(side, team, member, kSideDx * side + 112, y - 4, kMenuTextLayer, true);
  }
  painter.DrawText(kSideDx * side + 128, y, kMenuTextLayer,
                   roster.Name(side, team, member, english), variant);
}

void DrawItemDigits(TRosterView& roster, int32_t value, int32_t x, int32_t y, bool show_tens) {
  constexpr int32_t kMaxShown = 99;
  // Clamped first: -5 shows as 0 and 123 as 99.
  const int32_t v = value < 0 ? 0 : (value > kMaxShown ? kMaxShown : value);
  const sheet::Place& d = sheet::kDigit0;
  // Example: 7 without show_tens draws only cell 7 at x + 8, with show_tens it adds cell 0 at x;
  // 42 draws cell 4 at x and cell 2 at x + 8.
  if (show_tens || v >= kTensBase) {
    roster.DrawItem(d.X + kDigitCell * (v / kTensBase), d.Y, d.W, d.H, x, y, kMenuTextLayer, false);
  }
  roster.DrawItem(d.X + kDigitCell * (v % kTensBase), d.Y, d.W, d.H, x + kDigitCell, y,
                  kMenuTextLayer, false);
}

std::string TwoDigits(int32_t value) {
  static constexpr const char* kDigits[kTensBase] = {"０", "１", "２", "３", "４",
                                                     "５", "６", "７", "８", "９"};
  constexpr int32_t kMaxShown = 99;
  const int32_t v = value < 0 ? 0 : (value > kMaxShown ? kMaxShown : value);
  // Unlike DrawItemDigits, both digits always appear.
  return Sjis(kDigits[v / kTensBase]) + Sjis(kDigits[v % kTensBase]);
}

int32_t TeamInRange(int32_t team) {
  // A negative or too-large team falls back to team 0, not to the nearest end.
  return (team >= 0 && team < kRosterTeams) ? team : 0;
}

}  // namespace qx
