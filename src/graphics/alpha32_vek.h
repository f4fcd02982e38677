// The game's drawer: the texture manager with a scroll offset and the integer
// draw calls the match and the scenes use. Everything on the game screen is
// queued through it.
#pragma once

#include <cstdint>

#include "graphics/alpha32.h"

namespace qx {

class TGlobal;

class TAlpha32VEK : public TAlpha32 {
 public:
  // Glb: the global state object (not owned; may be null in tools and tests).
  TAlpha32VEK(TDDDD* display, TGlobal* glb, int32_t pixel_scale, int32_t capacity);

  void Draw(const TALTexture& texture, int src_x, int src_y, int w, int h, int x, int y, int layer,
            uint8_t alpha, int32_t colour, uint8_t blend, uint8_t mirror, uint8_t mode) override;
  void DrawAt(const TALTexture& texture, int src_x, int src_y, int w, int h, int x, int y,
              int layer, uint8_t alpha, int32_t colour, uint8_t blend, uint8_t mirror,
              uint8_t mode) override;
  void DrawBGAt(const TALTexture& texture, int src_x, int src_y, int w, int h, int x, int y,
                int layer, uint8_t alpha, int32_t colour, uint8_t blend, uint8_t mirror,
                uint8_t mode) override;
  void SetScroll(int x, int y) override;

  TGlobal* Glb() const { return glb_; }

 private:
  TGlobal* glb_;
  int32_t scroll_x_ = 0;
  int32_t scroll_y_ = 0;
};

}  // namespace qx
