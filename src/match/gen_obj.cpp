/*
 * Default hooks: Init marks the object active, and the others do nothing.
 */
#include "match/gen_obj.h"

namespace qx {

void TGenVEKObj::Init() {
  Active = 1;
}
void TGenVEKObj::PlaceHeldBall(int32_t, int32_t) {}
void TGenVEKObj::UpdateHitBox() {}
void TGenVEKObj::CheckCollision() {}

}  // namespace qx
