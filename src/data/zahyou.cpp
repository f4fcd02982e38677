/*
 * Sets the facing fields so that FacingX and BaseFacing only ever take left or right, and FacingZ
 * falls back to across for any other code.
 */
#include "data/zahyou.h"

namespace qx {

void TZahyou::Clear() {
  *this = TZahyou{};
  ResetFacing(fxLeft);
}

void TZahyou::ResetFacing(std::uint8_t b) {
  if (b == fxLeft || b == fxRight) {
    BaseFacing = b;
  }
  SetFacingX(b);
  SetFacingZ(fzAcross);
}

void TZahyou::SetFacingX(std::uint8_t b) {
  if (b == fxLeft || b == fxRight) {
    FacingX = b;
  }
}

void TZahyou::SetFacingZ(std::uint8_t b) {
  FacingZ = (b == fzNear || b == fzFar) ? b : fzAcross;
}

}  // namespace qx
