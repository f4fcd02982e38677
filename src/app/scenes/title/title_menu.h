// The title menu: the one choice under the title picture (the computer's level
// in the regional edition, the connection in the full edition), its confirm,
// and where a confirm leads. The title screen and the attract demo running
// behind the title both show it, so both derive from this scene.
#pragma once

#include <cstdint>

#include "app/scene/base_scene.h"

namespace qx {

class TDIVEK;
class TSceneData;
struct TQXOptionRec;

class TTitleMenuScene : public TBaseScene {
 public:
  using TBaseScene::TBaseScene;

 protected:
  // One frame of the menu: the blink counter, the choice and the confirm (decided_). Pad is
  // player 1's pad (null: no pad input).
  void StepTitleMenu(TDIVEK* pad);
  // ConnectionChoice := the title's cursor (offline for a cursor out of range).
  void TakeConnectionChoice();
  // A player's confirm: the connection choice, the next scene and the match settings it
  // starts from.
  void ConfirmTitleMenu();
  // The choice line under the title (level or connection, with its arrows) on Layer.
  void DrawTitleMenu(int32_t layer);
  // The credit on the bottom text row.
  void DrawCredit(int32_t layer);

  TSceneData& Data() const;
  // Option record 0, the one the title edits.
  TQXOptionRec& TitleOptions() const;
  void CursorSound();

 private:
  void StepChoice(TDIVEK* pad);
  bool ConfirmPressed(TDIVEK* pad);
  void DrawLevelLine(int32_t layer, bool arrows);
  void DrawConnectionLine(int32_t layer, bool arrows);
};

}  // namespace qx
