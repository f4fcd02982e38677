#include "graphics/alpha32_vek.h"

namespace qx {

TAlpha32VEK::TAlpha32VEK(TDDDD* Display, TProcCounter* Timer, TGlobal* Glb, int32_t PixelScale,
                         int32_t Capacity)
    : TAlpha32(Display, Timer, PixelScale, Capacity), glb_(Glb) {}

void TAlpha32VEK::Draw(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, int X, int Y,
                       int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend, uint8_t Mirror,
                       uint8_t Mode) {
  DrawQuad(Texture, SrcX, SrcY, W, H, static_cast<float>(X - scroll_x_),
           static_cast<float>(Y + scroll_y_), Layer, Alpha, Colour, Blend, Mirror, false, 1.0f,
           1.0f, Mode);
}

void TAlpha32VEK::DrawAt(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, int X, int Y,
                         int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend, uint8_t Mirror,
                         uint8_t Mode) {
  DrawQuadAt(Texture, SrcX, SrcY, W, H, static_cast<float>(X - scroll_x_),
             static_cast<float>(Y + scroll_y_), Layer, Alpha, Colour, Blend, Mirror, false, 1.0f,
             1.0f, Mode);
}

void TAlpha32VEK::DrawBGAt(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, int X,
                           int Y, int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend,
                           uint8_t Mirror, uint8_t Mode) {
  DrawAt(Texture, SrcX, SrcY, W, H, X, Y, Layer, Alpha, Colour, Blend, Mirror, Mode);
}

void TAlpha32VEK::SetScroll(int X, int Y) {
  scroll_x_ = X;
  scroll_y_ = Y;
}

}  // namespace qx
