// The sprite queue the match and the scenes draw through. Nothing is drawn at
// the call: each call queues one quad with a sort key (layer, then call order),
// and the frame's flush blits the queue onto the back buffer, lower layers first
// and equal layers in call order. Positions are logical pixels of the 512 x 240
// screen; alpha, colour, blend and NoZoom are accepted and have no effect on the
// picture (transparency comes only from the texture's colour key, and the
// picture is never zoomed). A texture with no surface (never loaded, freed,
// failed) queues nothing.
#pragma once

#include <cstdint>

#include "graphics/al_texture.h"
#include "graphics/draw_rect.h"

namespace qx {

class TSpriteQueue {
 public:
  virtual ~TSpriteQueue() = default;

  // Queues the W x H source rectangle at (SrcX, SrcY) centred at (X - ScrollX, Y + ScrollY);
  // Mirror 1 flips it left-right (from the texture's mirrored copy); Mode 0 is upright.
  virtual void Draw(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, int X, int Y,
                    int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend, uint8_t Mirror,
                    uint8_t Mode) = 0;
  // As Draw, with (X - ScrollX, Y + ScrollY) the top-left corner (characters and effects).
  virtual void DrawAt(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, int X, int Y,
                      int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend, uint8_t Mirror,
                      uint8_t Mode) = 0;
  // Identical to DrawAt; used by the court background.
  virtual void DrawBGAt(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, int X, int Y,
                        int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend, uint8_t Mirror,
                        uint8_t Mode) = 0;
  // Sets the scroll offset used by Draw, DrawAt and DrawBGAt (the match sets (0, 0)).
  virtual void SetScroll(int X, int Y) = 0;

  // Scene drawing, no scroll: the source rectangle with its top-left corner at (X, Y), scale 1.
  virtual void DrawPart(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, float X,
                        float Y, int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend,
                        uint8_t Mirror, bool NoZoom) = 0;
  // The whole image with its top-left corner at the screen origin.
  virtual void DrawWhole(const TALTexture& Texture, int Layer, uint8_t Alpha, int32_t Colour,
                         uint8_t Blend) = 0;
  // The general form: centre (X, Y), each side scaled; Mode picks the quad's shape (0 upright).
  virtual void DrawQuad(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, float X,
                        float Y, int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend,
                        uint8_t Mirror, bool NoZoom, float ScaleX, float ScaleY, uint8_t Mode) = 0;
  // As DrawQuad with (X, Y) the top-left corner of the scaled rectangle.
  virtual void DrawQuadAt(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, float X,
                          float Y, int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend,
                          uint8_t Mirror, bool NoZoom, float ScaleX, float ScaleY,
                          uint8_t Mode) = 0;
  // An untextured quad (fades); the blit path queues and draws nothing for it.
  virtual void DrawColorRect(float W, float H, float X, float Y, int Layer, uint8_t Alpha,
                             int32_t Colour, uint8_t Blend, bool NoZoom) = 0;
  // Fills a rectangle of the back buffer (window pixels) with the background colour at once.
  virtual void FillRect(const TDrawRect& Rect) = 0;
  // The window scale k: window pixels per logical pixel (1 or 2).
  virtual int PixelScale() const = 0;
};

}  // namespace qx
