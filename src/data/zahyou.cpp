#include "data/zahyou.h"

namespace qx {

void TZahyou::Clear() {
  *this = TZahyou{};
  ResetFacing(0);
}

void TZahyou::ResetFacing(std::uint8_t b) {
  if (b == 0 || b == 1) {
    BaseFacing = b;
  }
  SetFacingX(b);
  SetFacingZ(1);
}

void TZahyou::SetFacingX(std::uint8_t b) {
  if (b == 0 || b == 1) {
    FacingX = b;
  }
}

void TZahyou::SetFacingZ(std::uint8_t b) {
  FacingZ = (b == 0 || b == 2) ? b : 1;
}

}  // namespace qx
