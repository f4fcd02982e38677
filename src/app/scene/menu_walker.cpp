/*
 * Drives and draws the walker player of the match objects for a menu scene: Init resets it, Step
 * advances it one frame with the optional microphone, and Draw copies its position and animation
 * frame into menu-character draw parameters for the general character drawer. Each method does
 * nothing when the block or its object set is null.
 */
#include "app/scene/menu_walker.h"

#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/char_draw.h"
#include "match/match_env.h"
#include "match/player.h"
#include "match/walker.h"

namespace qx {

TQXOPCHMover::TQXOPCHMover(TSpriteQueue* renderer, TAllObTx* block)
    : renderer_(renderer), block_(block) {}

void TQXOPCHMover::Init() {
  if (block_ != nullptr && block_->AllObj != nullptr) {
    block_->AllObj->Walker().InitWalker();
  }
}

void TQXOPCHMover::Step(TMicSource* mic) {
  if (block_ != nullptr && block_->AllObj != nullptr) {
    UpdateWalker(block_->AllObj->Walker(), mic);
  }
}

void TQXOPCHMover::Draw(const TCharTextures* textures) {
  if (block_ == nullptr || block_->AllObj == nullptr || renderer_ == nullptr) {
    return;
  }
  TQXPlayer& w = block_->AllObj->Walker();
  const TZahyou& z = *w.Pos;
  TCharDrawParams params;
  params.MenuCharacter = 1;
  params.FacingSign = z.FacingSign();
  params.Layer = z.DrawOrder();
  params.X = z.X;
  params.Y = z.Y;
  params.Z = z.Z;
  params.FacingX = z.FacingX;
  params.Frame = &w.FrameRec();
  // The drawer is a local built on each call over the block and its environment, so it keeps
  // nothing between frames.
  TGenCharDraw drawer(renderer_, textures, *block_, block_->Env);
  drawer.SetParams(params);
  drawer.Draw();
}

}  // namespace qx
