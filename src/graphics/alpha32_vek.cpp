/*
 * Shifts every integer draw position by a stored scroll offset before queuing it through the base
 * drawer's quad calls: x loses scroll_x_ while y gains scroll_y_. SetScroll sets the offset that
 * later draws use.
 */
#include "graphics/alpha32_vek.h"

namespace qx {

TAlpha32VEK::TAlpha32VEK(TDDDD* display, TGlobal* glb, int32_t pixel_scale, int32_t capacity)
    : TAlpha32(display, pixel_scale, capacity), glb_(glb) {}

void TAlpha32VEK::Draw(const TALTexture& texture, int src_x, int src_y, int w, int h, int x, int y,
                       int layer, uint8_t alpha, int32_t colour, uint8_t blend, uint8_t mirror,
                       uint8_t mode) {
  // With scroll (10, 4), a sprite at (100, 50) is queued at (90.0, 54.0), because the two axes are
  // offset in opposite directions.
  DrawQuad(texture, src_x, src_y, w, h, static_cast<float>(x - scroll_x_),
           static_cast<float>(y + scroll_y_), layer, alpha, colour, blend, mirror, false, 1.0f,
           1.0f, mode);
}

void TAlpha32VEK::DrawAt(const TALTexture& texture, int src_x, int src_y, int w, int h, int x,
                         int y, int layer, uint8_t alpha, int32_t colour, uint8_t blend,
                         uint8_t mirror, uint8_t mode) {
  DrawQuadAt(texture, src_x, src_y, w, h, static_cast<float>(x - scroll_x_),
             static_cast<float>(y + scroll_y_), layer, alpha, colour, blend, mirror, false, 1.0f,
             1.0f, mode);
}

void TAlpha32VEK::DrawBGAt(const TALTexture& texture, int src_x, int src_y, int w, int h, int x,
                           int y, int layer, uint8_t alpha, int32_t colour, uint8_t blend,
                           uint8_t mirror, uint8_t mode) {
  // Background draws get the same scroll as DrawAt, so the background moves together with the
  // sprites.
  DrawAt(texture, src_x, src_y, w, h, x, y, layer, alpha, colour, blend, mirror, mode);
}

void TAlpha32VEK::SetScroll(int x, int y) {
  scroll_x_ = x;
  scroll_y_ = y;
}

}  // namespace qx
