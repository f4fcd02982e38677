/*
 * Helpers that the team menus share for drawing and input. Sjis converts text literals from UTF-8
 * to Shift-JIS before the painter gets them. TMenuPad forwards queries to a pad that may be
 * absent. The draw helpers place labels, member rows and digit cells at fixed positions, offset by
 * kSideDx for each side.
 */
#include "app/team_screen.h"

#include "app/menu_services.h"
#include "graphics/sheet_places.h"
#include "platform/text_codec.h"
#include "sound_input/di_vek.h"

namespace qx {

namespace {

constexpr const char* kLabelsEnglish[kRatingRows] = {"ＡＴＴＡＣＫ", "ＢＯＤＹ",     "ＣＡＴＣＨ",
                                                     "ＤＡＳＨ",     "ＥＦＦＥＣＴ", "ＦＯＲＣＥ",
                                                     "ＧＵＴＳ",     "ＨＰ"};
constexpr const char* kLabelsJapanese[kRatingRows] = {
    "ぼーるぱわー", "しゅーとてく", "たまのきれ", "すばやさ",
    "きゃっちてく", "うたれづよさ", "がっつ",     "たいりょく"};

constexpr int32_t kDigitCell = 8;
constexpr int32_t kTensBase = 10;

}  // namespace

std::string Sjis(const char* Utf8) {
  return platform::Utf8ToCp932(Utf8);
}

bool TMenuPad::Pressed(int Button) const {
  // With no pad every query reads false, so a missing player never moves the menu.
  return Pad != nullptr && Pad->ButtonPressed(Button);
}

bool TMenuPad::Dir(TPadDir D) const {
  return Pad != nullptr && Pad->DirPressed(D);
}

bool TMenuPad::Repeat(TPadDir D) const {
  return Pad != nullptr && Pad->DirRepeat(D);
}

void DrawRatingLabels(TMenuPainter& Painter, bool English, int32_t Side, int32_t Variant) {
  const char* const* labels = English ? kLabelsEnglish : kLabelsJapanese;
  for (int32_t row = 0; row < kRatingRows; ++row) {
    // Side 1, row 2 lands at x = 152 + 184 = 336, y = 96 + 32 = 128.
    Painter.DrawText(kSideDx * Side + 184, kRowsTop + kRowDy * row, kMenuTextLayer,
                     Sjis(labels[row]), Variant);
  }
}

void DrawMemberRow(TMenuPainter& Painter, TRosterView& Roster, bool English, int32_t Side,
                   int32_t Team, int32_t Member, int32_t Variant, bool WithHead) {
  const int32_t y = kRowsTop + kRowDy * Member;
  if (WithHead) {
    // The head is drawn 4 above the name row.
    Roster.DrawHead(Side, Team, Member, kSideDx * Side + 112, y - 4, kMenuTextLayer, true);
  }
  Painter.DrawText(kSideDx * Side + 128, y, kMenuTextLayer,
                   Roster.Name(Side, Team, Member, English), Variant);
}

void DrawItemDigits(TRosterView& Roster, int32_t Value, int32_t X, int32_t Y, bool ShowTens) {
  constexpr int32_t kMaxShown = 99;
  // Values are clamped to 0..99 first: -5 draws 0, and 123 draws 99.
  const int32_t v = Value < 0 ? 0 : (Value > kMaxShown ? kMaxShown : Value);
  const sheet::Place& d = sheet::kDigit0;
  // A value of 7 without ShowTens draws only the units cell at X + 8, while with ShowTens a 0 cell
  // is drawn at X as well. The sheet's digit cells sit 8 apart, starting from kDigit0.
  if (ShowTens || v >= kTensBase) {
    Roster.DrawItem(d.X + kDigitCell * (v / kTensBase), d.Y, d.W, d.H, X, Y, kMenuTextLayer, false);
  }
  Roster.DrawItem(d.X + kDigitCell * (v % kTensBase), d.Y, d.W, d.H, X + kDigitCell, Y,
                  kMenuTextLayer, false);
}

std::string TwoDigits(int32_t Value) {
  static constexpr const char* kDigits[kTensBase] = {"０", "１", "２", "３", "４",
                                                     "５", "６", "７", "８", "９"};
  constexpr int32_t kMaxShown = 99;
  const int32_t v = Value < 0 ? 0 : (Value > kMaxShown ? kMaxShown : Value);
  return Sjis(kDigits[v / kTensBase]) + Sjis(kDigits[v % kTensBase]);
}

int32_t TeamInRange(int32_t Team) {
  // 24 or -1 both become team 0.
  return (Team >= 0 && Team < kTeams) ? Team : 0;
}

}  // namespace qx
