#include "graphics/bg_ctrl_vek.h"

#include "graphics/all_tx.h"
#include "graphics/alpha32_vek.h"

namespace qx {

TBGCtrlVEK::TBGCtrlVEK(TAlpha32VEK& drawer, TAllTx& tex_set) : drawer_(drawer), tex_set_(tex_set) {}

void TBGCtrlVEK::Draw() {
  const int32_t k = drawer_.PixelScale();
  // The flush fills before it draws any sprite of the frame, so the court is
  // still drawn over whatever this leaves.
  drawer_.FillRect(TDrawRect{0, 200 * k, 512 * k, 240 * k});
  const TALTexture& court = tex_set_.Court;
  drawer_.DrawBGAt(court, 0, 0, court.ImageWidth, court.ImageHeight, 0, 0, 90, 255, 0xFFFFFF, 0, 0,
                   0);
}

}  // namespace qx
