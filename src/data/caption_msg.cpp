/*
 * Shows a caption by resetting the script and typing the given text into its glyph cells, then
 * draws the 128 cells as two rows while it is visible.
 */
#include "data/caption_msg.h"

namespace qx {

void TCaptionMsg::Reset() {
  TGenScript::Reset();
  Visible = 0;
}

void TCaptionMsg::SetCaption(std::string_view text) {
  Reset();
  Visible = 1;
  SetLine(text);
}

void TCaptionMsg::DrawCaption() const {
  if (Visible == 0 || drawer_ == nullptr) {
    return;
  }
  for (int i = 0; i < kCells; ++i) {
    drawer_->DrawGlyph(origin_x_ + 8 * (i % kRowCells), origin_y_ + 16 * (i / kRowCells), kLayer,
                       Glyphs[static_cast<std::size_t>(i)], 0, 255, 0xFFFFFF);
  }
}

}  // namespace qx
