/*
 * Loads the shared sheets through the drawer when constructed, and the court on each LoadCourt
 * call.
 */
#include "graphics/all_tx.h"

#include <string>

#include "data/glb_record.h"
#include "graphics/alpha32_vek.h"

namespace qx {

TAllTx::TAllTx(TAlpha32VEK& drawer, TGlobal& glb) : drawer_(drawer), glb_(glb) {
  LoadTextures();
}

void TAllTx::LoadTextures() {
  // Comparing the drawer's failure counter before and after lets one report cover a failure of any
  // load in the batch.
  const uint32_t failed_before = drawer_.FailedLoads;
  // No load of this set uses it; it only takes its place in the palette list.
  drawer_.AddPaletteFile("bmp\\hpface.pal");
  drawer_.LoadTextureMirrored(Item, "data\\bmp\\qxitem.png");
  drawer_.LoadTexture(Ope, "data\\bmp\\qxope.png", false, false, 0, kmOpaque, -1);
  drawer_.LoadTexture(Op, "data\\bmp\\qxop.png", false, false, 0, kmOpaque, -1);
  for (int i = 0; i < 3; ++i) {
    drawer_.LoadTexture(BG[i], "data\\bmp\\qxbg" + std::to_string(i) + ".png", false, false, 0,
                        kmOpaque, -1);
  }
  if (drawer_.FailedLoads != failed_before)
    glb_.ReportError(TErrorKind::kALibErr, "TAllTx");
}

bool TAllTx::LoadCourt(int32_t n) {
  // The result goes back to the caller; no error is reported here.
  return drawer_.LoadTexture(Court, "data\\bmp\\qxcourt" + std::to_string(n) + ".png", true, false,
                             0, kmOpaque, -1);
}

}  // namespace qx
