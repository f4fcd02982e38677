/*
 * Sets up the background controller's links and starts it in its reset state.
 */
#include "data/bg_ctrl.h"

#include "data/glb_record.h"

namespace qx {

TBGCtrl::TBGCtrl(TAlpha32VEK* owner, TGlobal& source)
    : Owner(owner), Source(source), TextRenderer(source.TextRenderer) {
  TBGCtrl::Reset();
}

void TBGCtrl::Reset() {
  Level = 255;
  Index1 = -1;
  Index2 = -1;
  Color = 0;
}

}  // namespace qx
