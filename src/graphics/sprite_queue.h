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
  virtual void Draw(const TALTexture& texture, int src_x, int src_y, int w, int h, int x, int y,
                    int layer, uint8_t alpha, int32_t colour, uint8_t blend, uint8_t mirror,
                    uint8_t mode) = 0;
  // As Draw, with (X - ScrollX, Y + ScrollY) the top-left corner (characters and effects).
  virtual void DrawAt(const TALTexture& texture, int src_x, int src_y, int w, int h, int x, int y,
                      int layer, uint8_t alpha, int32_t colour, uint8_t blend, uint8_t mirror,
                      uint8_t mode) = 0;
  // Identical to DrawAt; used by the court background.
  virtual void DrawBGAt(const TALTexture& texture, int src_x, int src_y, int w, int h, int x, int y,
                        int layer, uint8_t alpha, int32_t colour, uint8_t blend, uint8_t mirror,
                        uint8_t mode) = 0;
  // Sets the scroll offset used by Draw, DrawAt and DrawBGAt (the match sets (0, 0)).
  virtual void SetScroll(int x, int y) = 0;

  // The whole image with its top-left corner at the screen origin.
  virtual void DrawWhole(const TALTexture& texture, int layer, uint8_t alpha, int32_t colour,
                         uint8_t blend) = 0;
  // The general form: centre (X, Y), each side scaled; Mode picks the quad's shape (0 upright).
  virtual void DrawQuad(const TALTexture& texture, int src_x, int src_y, int w, int h, float x,
                        float y, int layer, uint8_t alpha, int32_t colour, uint8_t blend,
                        uint8_t mirror, bool no_zoom, float scale_x, float scale_y,
                        uint8_t mode) = 0;
  // As DrawQuad with (X, Y) the top-left corner of the scaled rectangle.
  virtual void DrawQuadAt(const TALTexture& texture, int src_x, int src_y, int w, int h, float x,
                          float y, int layer, uint8_t alpha, int32_t colour, uint8_t blend,
                          uint8_t mirror, bool no_zoom, float scale_x, float scale_y,
                          uint8_t mode) = 0;
  // An untextured quad (fades); the blit path queues and draws nothing for it.
  virtual void DrawColorRect(float w, float h, float x, float y, int layer, uint8_t alpha,
                             int32_t colour, uint8_t blend, bool no_zoom) = 0;
  // Fills a rectangle of the back buffer (window pixels) with the background colour at once.
  virtual void FillRect(const TDrawRect& rect) = 0;
  // The window scale k: window pixels per logical pixel (1 or 2).
  virtual int PixelScale() const = 0;
};

}  // namespace qx
