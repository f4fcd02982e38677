/*
 * Drives the menu's walking character held in the object block. It initialises the character,
 * steps it each frame with the microphone input and draws its current frame with the character
 * drawer. Each call does nothing while the block or its object set is missing.
 */
#include "app/menu_walker.h"

#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/char_draw.h"
#include "match/match_env.h"
#include "match/player.h"
#include "match/walker.h"

namespace qx {

TQXOPCHMover::TQXOPCHMover(TSpriteQueue* Renderer, TAllObTx* Block)
    : renderer_(Renderer), block_(Block) {}

void TQXOPCHMover::Init() {
  if (block_ != nullptr && block_->AllObj != nullptr) {
    block_->AllObj->Walker().InitWalker();
  }
}

void TQXOPCHMover::Step(TMicSource* Mic) {
  if (block_ != nullptr && block_->AllObj != nullptr) {
    UpdateWalker(block_->AllObj->Walker(), Mic);
  }
}

void TQXOPCHMover::Draw(const TCharTextures* Textures) {
  if (block_ == nullptr || block_->AllObj == nullptr || renderer_ == nullptr) {
    return;
  }
  TQXPlayer& w = block_->AllObj->Walker();
  const TZahyou& z = *w.Pos;
  // The drawer gets the walker's position, facing, draw order and current frame, marked as a menu
  // character.
  TCharDrawParams params;
  params.MenuCharacter = 1;
  params.FacingSign = z.FacingSign();
  params.Layer = z.DrawOrder();
  params.X = z.X;
  params.Y = z.Y;
  params.Z = z.Z;
  params.FacingX = z.FacingX;
  params.Frame = &w.FrameRec();
  TGenCharDraw drawer(renderer_, Textures, *block_, block_->Env);
  drawer.SetParams(params);
  drawer.Draw();
}

}  // namespace qx
