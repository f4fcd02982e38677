// The team select's picture: each side's team, its ratings and members, and the arrows and
// blinking of the side being chosen.
#include "app/team_screen.h"
#include "app/team_select_scene.h"
#include "data/glb_record.h"
#include "data/scene_data.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

constexpr uint8_t kModeOneToOne = 1;

}  // namespace

void TQXTSLScene::Draw() {
  // The base scene draws first; nothing of this scene is drawn until it is linked.
  TBaseScene::Draw();
  if (!Linked()) {
    return;
  }
  const TQXSceneSettings& s = Data().Settings;
  UpdateMouseLock();
  DrawBand(kMenuLayer, Glb->ConnectionChoice.load());
  const bool english = Glb->IsEnglish();
  DrawMenuLine(Sjis(english ? "ＣＨＯＯＳＥ＿ＴＨＥ＿ＴＥＡＭ" : "ちーむ＿を＿えらんでください"), 2,
               kMenuTextLayer, 0, true, 0);
  if (Services.Painter != nullptr) {
    Services.Painter->DrawText(248, 56, kMenuTextLayer, Sjis("ＶＳ"), 0);
  }
  const std::array<TTslSideState, 2> st = {LoadTslSide(*Glb, 0), LoadTslSide(*Glb, 1)};
  for (int32_t side = 0; side < 2; ++side) {
    const TTslSideState& own = st[static_cast<size_t>(side)];
    // In one-to-one mode both sides choose at once; in any other mode, side 1 only chooses after
    // side 0 has decided its team.
    const bool follows_side0 = s.Mode == kModeOneToOne || side == 0 || st[0].TeamDecided != 0;
    const bool choosing = own.TeamDecided == 0 && follows_side0;
    DrawSide(side, own, choosing, english);
  }
}

void TQXTSLScene::DrawSide(int32_t Side, const TTslSideState& St, bool Choosing, bool English) {
  const int32_t x0 = kSideDx * Side;
  const int32_t team = TeamInRange(St.Team);
  if (Services.Painter != nullptr) {
    DrawRatingLabels(*Services.Painter, English, Side, 0);
  }
  DrawTeamStats(Side, team, false);
  // While the mouse is locked, this side's name and arrow rectangles are set to zero size.
  if (MouseLocked == 0) {
    SetClickRect(kRectName + Side, x0 + 144, 44, 72, 32);
    SetClickRect(kRectLeft + Side, x0 + 128, 52, 8, 16);
    SetClickRect(kRectRight + Side, x0 + 224, 52, 8, 16);
  } else {
    SetClickRect(kRectName + Side, 0, 0, 0, 0);
    SetClickRect(kRectLeft + Side, 0, 0, 0, 0);
    SetClickRect(kRectRight + Side, 0, 0, 0, 0);
  }
  const int32_t own = Room().OwnSlot();
  const bool over_name = IsMouseInRect(kRectName + Side, own, false);
  // Sound 0 is requested when any of the three rectangles answers with the last argument true. The
  // name check asked with false only stops the blink below.
  if (Services.Sound != nullptr &&
      (IsMouseInRect(kRectName + Side, own, true) || IsMouseInRect(kRectLeft + Side, own, true) ||
       IsMouseInRect(kRectRight + Side, own, true))) {
    Services.Sound->RequestSSE(0);
  }
  if (Services.Painter == nullptr) {
    return;
  }
  TMenuPainter& paint = *Services.Painter;
  // The team text blinks: with kBlinkOn at 15, a Cursor of 15..29 draws variant 1 while choosing,
  // unless the mouse is over the name.
  const int32_t variant = Choosing && Cursor >= kBlinkOn && !over_name ? 1 : 0;
  paint.DrawText(x0 + 144, 56, kMenuTextLayer, Sjis(English ? "ＴＥＡＭ" : "ちーむ"), variant);
  paint.DrawText(x0 + 176, 56, kMenuTextLayer, TwoDigits(team), variant);
  if (Choosing) {
    // The arrows show in the other half of the blink, with Cursor below 15, and they stay while
    // the mouse is over them.
    if (Cursor < kBlinkOn || IsMouseInRect(kRectLeft + Side, own, false)) {
      paint.DrawText(x0 + 128, 56, kMenuTextLayer, Sjis("←"), 0);
    }
    if (Cursor < kBlinkOn || IsMouseInRect(kRectRight + Side, own, false)) {
      paint.DrawText(x0 + 224, 56, kMenuTextLayer, Sjis("→"), 0);
    }
  }
  // Without a roster, the members and the team's head and body are skipped, but the texts above
  // have already been drawn.
  if (Services.Roster == nullptr) {
    return;
  }
  for (int32_t m = 0; m < kMembersPerTeam; ++m) {
    DrawMemberRow(paint, *Services.Roster, English, Side, team, m, 1, true);
  }
  Services.Roster->DrawHead(Side, team, 0, x0 + 198, 44, kMenuTextLayer, false);
  Services.Roster->DrawBody(Side, team, x0 + 195, 53, kMenuTextLayer);
}

}  // namespace qx
