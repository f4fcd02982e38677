/*
 * Steps the inherited script only while Active; once Finished it holds for kHoldFrames steps, then
 * resets everything.
 */
#include "data/now_msg.h"

namespace qx {

void TNowMsg::Reset() {
  TGenScript::Reset();
  Hold = 0;
  Active = 0;
}

void TNowMsg::Step() {
  if (Active == 0) {
    return;
  }
  if (Hold < 1) {
    if (Finished != 0) {
      Hold = kHoldFrames;
    }
    TGenScript::Step();
    return;
  }
  --Hold;
  if (Hold == 0) {
    Reset();
  }
}

}  // namespace qx
