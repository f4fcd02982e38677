// The match-object base: players, the ball and the knock-out effects. The
// match step, the teams and the snapshot code call these operations; every
// object keeps its mutable state in the match-state block (TAllObTx) so that a
// snapshot can carry it, and holds only links that Init derives again.
#pragma once

#include <cstdint>

#include "data/zahyou.h"

namespace qx {

class TAllObTx;
struct TMatchEnv;

class TGenVEKObj {
 public:
  virtual ~TGenVEKObj() = default;
  TGenVEKObj(const TGenVEKObj&) = delete;
  TGenVEKObj& operator=(const TGenVEKObj&) = delete;

  // Prepares the object for a new match or a restore; the base marks it Active.
  virtual void Init();
  // The object's per-frame step.
  virtual void Update() = 0;
  // Puts the ball this object holds at its hand (callers pass 0, 0).
  virtual void PlaceHeldBall(int32_t a, int32_t b);
  // Computes this frame's hit rectangle.
  virtual void UpdateHitBox();
  // Resolves this object's contacts.
  virtual void CheckCollision();
  // Copies the 60 bytes of the object's position record into its snapshot slot.
  virtual void SaveCoords() = 0;
  // Copies them back from the snapshot slot.
  virtual void RestoreCoords() = 0;

  // 1 while the object takes part in the match.
  uint8_t Active = 0;
  // The object's position record, owned by the state block (null until bound).
  TZahyou* Pos = nullptr;

 protected:
  TGenVEKObj(TAllObTx& block, TMatchEnv& env) : all_ob_tx_(block), env_(env) {}

  TAllObTx& all_ob_tx_;
  TMatchEnv& env_;
};

}  // namespace qx
