// The character that walks across the mode select: it drives the walker player
// of the match objects (its walk rules and its listening to the microphone live
// with the player) and draws it with the single menu character's textures.
#pragma once

namespace qx {

class TAllObTx;
class TCharTextures;
class TMicSource;
class TSpriteQueue;

class TQXOPCHMover {
 public:
  // None is owned; Renderer may be null (nothing drawn).
  TQXOPCHMover(TSpriteQueue* renderer, TAllObTx* block);

  // Puts the walker at its start, off the left edge, dashing in.
  void Init();
  // One frame of the walk; Mic may be null (the walker never hears anything).
  void Step(TMicSource* mic);
  // Queues the walker's sprite.
  void Draw(const TCharTextures* textures);

 private:
  TSpriteQueue* renderer_;
  TAllObTx* block_;  // null: no walker
};

}  // namespace qx
