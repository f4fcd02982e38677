// The text texture of the original's outline-font path: one empty 256 x 256
// texture filled black in grey mode. It is made at start-up and handed to the
// global state and the scene controller; nothing draws it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/al_texture.h"
#include "graphics/alpha32.h"

namespace qx {

class TAlpha32VEK;

class TAnti_DelX {
 public:
  // GridW, GridH and the two further values are kept; the game passes 0s and "汎用".
  TAnti_DelX(TAlpha32VEK& Drawer, int32_t GridW, int32_t GridH, int32_t Value1, int32_t Value2,
             std::string_view Caption);

  const TALTexture& Texture() const { return texture_; }
  const TBitmap32& Bitmap() const { return bitmap_; }

 private:
  TAlpha32VEK& drawer_;
  TALTexture texture_;
  TBitmap32 bitmap_;
  int32_t grid_w_, grid_h_, value1_, value2_;
  uint32_t background_ = 0x000000;   // black
  uint32_t text_colour_ = 0xFFFFFF;  // white
};

}  // namespace qx
