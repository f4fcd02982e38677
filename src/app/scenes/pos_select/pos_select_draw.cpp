// The position select's picture: the court diagram with each side's formation and placed
// members, the member lists, and the cursor member's ratings and special shots.
#include <algorithm>

#include "app/scenes/pos_select/pos_select_scene.h"
#include "app/scenes/team_screens/team_screen.h"
#include "data/glb_record.h"
#include "data/scene_data.h"
#include "graphics/sheet_places.h"
#include "match/char_rec.h"

namespace qx {

namespace {

// Draws the position select from the side states kept in the global record. Draw reloads both
// sides with LoadPslSide, and DrawSide paints each side's click rectangles, court diagram, member
// list and cursor arrow. After that it shows either the team totals, once the side is done, or the
// cursor member's ratings and shots through DrawPanel. Nothing here changes an order: Step stores
// the states that are read back here. While loading, or once the match is already the next scene,
// only the loading line is drawn.
constexpr int32_t kLastRow = TQXPSLScene::kSlots - 1;
constexpr int32_t kLoadingRow = 14;
constexpr int32_t kMirrorX = 496;  // side 1's diagram points: 496 - x
constexpr int32_t kFirstShot = 2;  // shot numbers below are "none"

// Small court diagram: per formation the (x, y) of slots 0..6 for side 0.
constexpr int32_t kFormationPoints[4][7][2] = {
    {{184, 44}, {182, 62}, {208, 52}, {232, 52}, {288, 34}, {296, 74}, {344, 54}},
    {{184, 52}, {208, 52}, {232, 44}, {230, 62}, {288, 34}, {296, 74}, {344, 54}},
    {{208, 52}, {232, 40}, {231, 52}, {230, 64}, {288, 34}, {296, 74}, {344, 54}},
    {{232, 36}, {231, 46}, {230, 56}, {229, 66}, {288, 34}, {296, 74}, {344, 54}},
};

// Ability byte shown on each rating row, by language (as the team averages).
constexpr int32_t kRatingBytesJapanese[kRatingRows] = {1, 2, 3, 4, 5, 6, 7, 0};
constexpr int32_t kRatingBytesEnglish[kRatingRows] = {1, 6, 5, 4, 3, 2, 7, 0};

}  // namespace

void TQXPSLScene::Draw() {
  TBaseScene::Draw();
  if (!Linked()) {
    return;
  }
  DrawBand(kMenuLayer, glb_->Net.ConnectionChoice.load());
  const bool english = glb_->IsEnglish();
  // The loading line replaces the whole picture once the order is decided and the countdown has
  // reached zero, or once the next scene is already set to the match.
  if ((decided_ != 0 && wait_count_ == 0) || next_scene_no_ == scMatch) {
    DrawMenuLine(Sjis(english ? "ＮＯＷ＿ＬＯＡＤＩＮＧ" : "よみこみちゅう…"), kLoadingRow,
                 kMenuTextLayer, 0, false, 0);
    return;
  }
  DrawMenuLine(Sjis(english ? "ＦＩＸ＿ＰＯＳＩＴＩＯＮＳ" : "ぽじしょん＿を＿きめてください"), 2,
               kMenuTextLayer, 0, true, 0);
  // The diagram rectangles are registered before the painter checks, so HumanSide's formation
  // clicks still have their targets when nothing can be drawn. Side 1's rectangle sits 88 to the
  // right of side 0's.
  SetClickRect(kRectDiagram, 168, 48, 88, 32);
  SetClickRect(kRectDiagram + 1, 256, 48, 88, 32);
  if (services_.Roster != nullptr) {
    const sheet::Place& d = sheet::kCourtDiagram;
    services_.Roster->DrawItem(d.X, d.Y, d.W, d.H, 168, 48, kMenuLayer, false);
  }
  // Reloading every frame makes the picture show what Step stored last, including orders copied
  // from peers.
  sides_ = {LoadPslSide(*glb_, 0), LoadPslSide(*glb_, 1)};
  const bool watch = Data().Settings.Mode == mmWatch;
  DrawSide(0, english, false);
  // In watch mode, side 1's arrow and panel stay hidden until side 0 has placed all its members.
  DrawSide(1, english, watch && sides_[0].AllPlaced == 0);
}

void TQXPSLScene::DrawSide(int32_t side, bool english, bool hide_panel) {
  const TPslSideState& s = sides_[side];
  const int32_t team = TeamInRange(Data().Settings.Team[side]);
  const int32_t x0 = kSideDx * side;
  // cursor_ counts frames in a cycle of kBlinkFrames, and the frames below kBlinkOn are the
  // visible half of the blink.
  const bool blink_on = cursor_ < kBlinkOn;
  for (int32_t row = 0; row < kSlots; ++row) {
    // Row rectangles are numbered kSlots * side + row, the same ids HumanSide tests for row
    // clicks.
    SetClickRect(kSlots * side + row, x0 + 112, kRowsTop + kRowDy * row, 64, 8);
  }
  if (services_.Painter == nullptr || services_.Roster == nullptr) {
    return;
  }
  TMenuPainter& paint = *services_.Painter;
  TRosterView& roster = *services_.Roster;
  DrawRatingLabels(paint, english, side, s.Done != 0 ? 1 : 0);
  // The court diagram: placed members' heads, numbered markers for the places still open.
  const uint8_t formation = s.Formation <= kLastFormation ? s.Formation : kStartFormation;
  const int32_t placed = std::clamp(s.PlacedCount, 0, kSlots);
  const sheet::Place& marker = sheet::kPlaceMarker0;
  for (int32_t slot = 0; slot < kSlots; ++slot) {
    // Side 1 uses side 0's points mirrored: slot 0 of the first formation, at x 184, lands at 496
    // - 184 = 312.
    const int32_t px = side == 0 ? kFormationPoints[formation][slot][0]
                                 : kMirrorX - kFormationPoints[formation][slot][0];
    const int32_t py = kFormationPoints[formation][slot][1];
    if (slot < placed) {
      roster.DrawHead(side, team, s.MemberOfSlot[slot], px, py, kMenuTextLayer + slot, true);
    } else if (slot > placed || blink_on) {
      roster.DrawItem(marker.X + marker.W * slot, marker.Y, marker.W, marker.H, px + 4, py,
                      kMenuTextLayer + slot, false);
    }
  }
  // The member list.
  for (int32_t row = 0; row < kSlots; ++row) {
    const int32_t y = kRowsTop + kRowDy * row;
    // An unplaced member shows its head in the list. A placed one shows the marker of the slot it
    // took, cut the same way as on the diagram.
    if (s.Placed[row] == 0) {
      roster.DrawHead(side, team, row, x0 + 112, y - 4, kMenuLayer, true);
    } else {
      const int32_t slot = std::clamp(s.SlotOfMember[row], 0, kLastRow);
      roster.DrawItem(marker.X + marker.W * slot, marker.Y, marker.W, marker.H, x0 + 116, y - 4,
                      kMenuLayer, false);
    }
    // Only an unfinished side marks its cursor row: that row passes 0 to DrawMemberRow, and every
    // other row passes 1.
    const bool on_cursor = row == s.CursorRow && s.Done == 0;
    DrawMemberRow(paint, roster, english, side, team, row, on_cursor ? 0 : 1, false);
  }
  if (hide_panel) {
    return;
  }
  // The arrow blinks beside the cursor row only while members remain to be placed.
  if (blink_on && s.AllPlaced == 0) {
    const sheet::Place& arrow = sheet::kCursorArrow;
    roster.DrawItem(arrow.X, arrow.Y, arrow.W, arrow.H, x0 + 104,
                    kRowsTop + kRowDy * std::clamp(s.CursorRow, 0, kLastRow), kMenuTextLayer,
                    false);
  }
  if (s.Done != 0) {
    DrawTeamStats(side, team, true);
  } else {
    DrawPanel(side, team, s, english);
  }
}

// Relies on DrawSide having already returned when Painter or Roster is null. The cursor row is
// clamped so that a stray row still asks for a member in 0..kLastRow.
void TQXPSLScene::DrawPanel(int32_t side, int32_t team, const TPslSideState& st, bool english) {
  TRosterView& roster = *services_.Roster;
  const int32_t x0 = kSideDx * side;
  const TQXCharAbility* a = roster.Ability(side, team, std::clamp(st.CursorRow, 0, kLastRow));
  if (a == nullptr) {
    return;
  }
  // Each rating row prints one byte of the ability record, at the offset that the language's table
  // gives for that row.
  const auto* bytes = reinterpret_cast<const uint8_t*>(a);
  const int32_t* rows = english ? kRatingBytesEnglish : kRatingBytesJapanese;
  for (int32_t row = 0; row < kRatingRows; ++row) {
    DrawItemDigits(roster, bytes[rows[row]], x0 + 232, kRowsTop + kRowDy * row, false);
  }
  const sheet::Place& jump = sheet::kDashJumpIcon;
  const sheet::Place& dash = sheet::kDashIcon;
  roster.DrawItem(jump.X, jump.Y, jump.W, jump.H, x0 + 112, 220, kMenuTextLayer, false);
  roster.DrawItem(dash.X, dash.Y, dash.W, dash.H, x0 + 184, 220, kMenuTextLayer, false);
  const std::string none = Sjis(english ? "ＮＯＮＥ" : "なし");
  for (int32_t k = 0; k < 2; ++k) {
    const int32_t shot = a->Specials[k];
    // A shot number below kFirstShot and a shot whose name comes back empty both print the
    // language's none text.
    std::string name = shot >= kFirstShot ? roster.ShotName(shot, english) : std::string();
    services_.Painter->DrawText(x0 + 128 + 72 * k, 224, kMenuTextLayer, name.empty() ? none : name,
                                0);
  }
}

}  // namespace qx
