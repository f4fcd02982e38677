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
  TAlpha32VEK(TDDDD* Display, TProcCounter* Timer, TGlobal* Glb, int32_t PixelScale,
              int32_t Capacity);

  void Draw(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, int X, int Y, int Layer,
            uint8_t Alpha, int32_t Colour, uint8_t Blend, uint8_t Mirror, uint8_t Mode) override;
  void DrawAt(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, int X, int Y, int Layer,
              uint8_t Alpha, int32_t Colour, uint8_t Blend, uint8_t Mirror, uint8_t Mode) override;
  void DrawBGAt(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, int X, int Y,
                int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend, uint8_t Mirror,
                uint8_t Mode) override;
  void SetScroll(int X, int Y) override;

  int32_t ScrollX() const { return scroll_x_; }
  int32_t ScrollY() const { return scroll_y_; }
  TGlobal* Glb() const { return glb_; }

 private:
  TGlobal* glb_;
  int32_t scroll_x_ = 0;
  int32_t scroll_y_ = 0;
};

}  // namespace qx
