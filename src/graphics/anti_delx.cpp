/*
 * Builds a named, empty 256 x 256 texture through the drawer and uploads a matching bitmap filled
 * with the background colour, so the texture has known contents from construction on.
 */
#include "graphics/anti_delx.h"

#include "graphics/alpha32_vek.h"

namespace qx {

TAnti_DelX::TAnti_DelX(TAlpha32VEK& Drawer, int32_t GridW, int32_t GridH, int32_t Value1,
                       int32_t Value2, std::string_view Caption)
    : drawer_(Drawer), grid_w_(GridW), grid_h_(GridH), value1_(Value1), value2_(Value2) {
  const std::string name = "ﾃｷｽﾄ描画用(" + std::string(Caption) + ")";
  drawer_.MakeEmptyTexture(texture_, name, 256, 0, 0);
  bitmap_.Width = 256;
  bitmap_.Height = 256;
  bitmap_.Pixels.assign(256 * 256, background_);
  const uint8_t no_key[3] = {0, 0, 0};
  drawer_.BitmapToTexture(texture_, bitmap_, TDrawRect{}, 0, no_key, true);
}

}  // namespace qx
