// A texture: one surface holding an image enlarged k times (and optionally a
// left-right mirrored copy), plus what is needed to make it again after the
// display lost its surfaces. Held by value by whoever owns the picture (texture
// sets, the font); the texture manager fills it and lists it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/draw_rect.h"

namespace qx {

class TAlpha32;
class TDDDDSurface;
class TQDAStream;

// Where a texture's picture comes from.
enum TALTLoadKind : uint8_t {
  lkImageFile = 0,
  lkArchiveMember = 1,
  lkEmpty = 2,  // an empty texture of square tiles
};

// How a loaded picture chooses its colour key (KeyMode).
enum TALTKeyMode : uint8_t {
  kmOpaque = 0,       // no key
  kmFirstClear = 1,   // the colour of the first pixel of alpha 0
  kmGivenColour = 2,  // the colour the loader is given
};

// How a texture was made, so a rebuild can make it the same way again.
struct TALTLoadState {
  TALTLoadKind Kind = lkImageFile;
  std::string Name;                     // file name as passed / archive file name / texture name
  const TQDAStream* Archive = nullptr;  // lkArchiveMember: the opened archive (not owned)
  uint8_t Mirror = 0;                   // 1: a mirrored copy was asked for
  uint8_t Spare = 0;                    // passed back on a rebuild, no effect
  uint8_t KeyMode = kmOpaque;           // TALTKeyMode
  int32_t Palette = -1;                 // palette number, -1 for none
  std::string Member;                   // lkArchiveMember: member name
  int32_t TileSize = 0;                 // lkEmpty: tile edge in logical pixels
  int32_t LastColumn = 0;               // lkEmpty
  int32_t LastRow = 0;                  // lkEmpty
  TDrawRect Rect;                       // part of the image; Right or Bottom 0 = whole image
};

struct TALTexture {
  TALTexture();
  ~TALTexture();  // frees the surfaces through the manager that made them
  TALTexture(const TALTexture&) = delete;
  TALTexture& operator=(const TALTexture&) = delete;

  // True when a draw of this texture has something to blit from.
  bool HasSurface() const { return Tile != nullptr; }
  // True when the display restored a lost surface of it: its pixels must be made again.
  bool SurfacesRestored() const;

  uint8_t Made = 0;                    // 0 none, 1 empty texture, 2 loaded image
  std::unique_ptr<TDDDDSurface> Tile;  // the one surface of the blit path
  uint8_t LastColumn = 0;              // tile columns - 1 (always 0 here)
  uint8_t LastRow = 0;                 // tile rows - 1 (always 0 here)
  int32_t SurfaceWidth = 0;            // surface size in window pixels (image x k)
  int32_t SurfaceHeight = 0;
  int32_t ImageWidth = 0;  // source image size in logical pixels
  int32_t ImageHeight = 0;
  int32_t PixelScale = 1;                // k when it was made
  uint8_t HasMirror = 0;                 // 1 when Mirror holds the flipped copy
  std::unique_ptr<TDDDDSurface> Mirror;  // left-right flipped copy, same size as Tile
  int32_t ListNumber = -1;               // index in the manager's texture list
  uint32_t Generation = 0;               // changes whenever the surfaces are remade
  TALTLoadState LoadState;
  TAlpha32* Manager = nullptr;  // the manager that listed it (not owned)
};

}  // namespace qx
