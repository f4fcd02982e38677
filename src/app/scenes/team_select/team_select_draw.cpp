// The team select's picture: each side's team, its ratings and members, and the arrows and
// blinking of the side being chosen.
#include "app/scenes/team_screens/team_screen.h"
#include "app/scenes/team_select/team_select_scene.h"
#include "data/glb_record.h"
#include "data/scene_data.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {}  // namespace

void TQXTSLScene::Draw() {
  // Only the base draw happens while the scene is unlinked.
  TBaseScene::Draw();
  if (!Linked()) {
    return;
  }
  const TQXSceneSettings& s = Data().Settings;
  // Worked out before DrawSide, which sets empty click rectangles while the mouse is locked.
  UpdateMouseLock();
  DrawBand(kMenuLayer, glb_->Net.ConnectionChoice.load());
  const bool english = glb_->IsEnglish();
  DrawMenuLine(Sjis(english ? "ＣＨＯＯＳＥ＿ＴＨＥ＿ＴＥＡＭ" : "ちーむ＿を＿えらんでください"), 2,
               kMenuTextLayer, 0, true, 0);
  if (services_.Painter != nullptr) {
    services_.Painter->DrawText(248, 56, kMenuTextLayer, Sjis("ＶＳ"), 0);
  }
  // The states come from the global record as the last Step stored them, so the picture shows the
  // end of that step.
  const std::array<TTslSideState, 2> st = {LoadTslSide(*glb_, 0), LoadTslSide(*glb_, 1)};
  for (int32_t side = 0; side < 2; ++side) {
    const TTslSideState& own = st[static_cast<size_t>(side)];
    // Outside one-to-one, side 1 counts as chosen only once side 0 is decided; with side 0 still
    // open, only side 0 blinks and shows arrows.
    const bool follows_side0 = s.Mode == mmOneToOne || side == 0 || st[0].TeamDecided != 0;
    const bool choosing = own.TeamDecided == 0 && follows_side0;
    DrawSide(side, own, choosing, english);
  }
}

void TQXTSLScene::DrawSide(int32_t side, const TTslSideState& st, bool choosing, bool english) {
  const int32_t x0 = kSideDx * side;
  const int32_t team = TeamInRange(st.Team);
  if (services_.Painter != nullptr) {
    DrawRatingLabels(*services_.Painter, english, side, 0);
  }
  DrawTeamStats(side, team, false);
  // A locked mouse gets empty rectangles, so rectangles left from an earlier frame can't be
  // hovered or clicked.
  if (mouse_locked_ == 0) {
    SetClickRect(kRectName + side, x0 + 144, 44, 72, 32);
    SetClickRect(kRectLeft + side, x0 + 128, 52, 8, 16);
    SetClickRect(kRectRight + side, x0 + 224, 52, 8, 16);
  } else {
    SetClickRect(kRectName + side, 0, 0, 0, 0);
    SetClickRect(kRectLeft + side, 0, 0, 0, 0);
    SetClickRect(kRectRight + side, 0, 0, 0, 0);
  }
  const int32_t own = Room().OwnSlot();
  const bool over_name = IsMouseInRect(kRectName + side, own, false);
  if (services_.Sound != nullptr &&
      (IsMouseInRect(kRectName + side, own, true) || IsMouseInRect(kRectLeft + side, own, true) ||
       IsMouseInRect(kRectRight + side, own, true))) {
    services_.Sound->RequestSSE(0);
  }
  if (services_.Painter == nullptr) {
    return;
  }
  TMenuPainter& paint = *services_.Painter;
  // The team line switches to variant 1 while cursor_ is 15..29, except when the mouse rests on
  // the name.
  const int32_t variant = choosing && cursor_ >= kBlinkOn && !over_name ? 1 : 0;
  paint.DrawText(x0 + 144, 56, kMenuTextLayer, Sjis(english ? "ＴＥＡＭ" : "ちーむ"), variant);
  paint.DrawText(x0 + 176, 56, kMenuTextLayer, TwoDigits(team), variant);
  if (choosing) {
    // Each arrow shows in the blink's first half or while hovered, and only on the side being
    // chosen.
    if (cursor_ < kBlinkOn || IsMouseInRect(kRectLeft + side, own, false)) {
      paint.DrawText(x0 + 128, 56, kMenuTextLayer, Sjis("←"), 0);
    }
    if (cursor_ < kBlinkOn || IsMouseInRect(kRectRight + side, own, false)) {
      paint.DrawText(x0 + 224, 56, kMenuTextLayer, Sjis("→"), 0);
    }
  }
  if (services_.Roster == nullptr) {
    return;
  }
  // Every member row uses variant 1 and shows the member's head, and member 0's head without a jaw
  // and the team's body stand right of the team number.
  for (int32_t m = 0; m < kRosterMembers; ++m) {
    DrawMemberRow(paint, *services_.Roster, english, side, team, m, 1, true);
  }
  services_.Roster->DrawHead(side, team, 0, x0 + 198, 44, kMenuTextLayer, false);
  services_.Roster->DrawBody(side, team, x0 + 195, 53, kMenuTextLayer);
}

}  // namespace qx
