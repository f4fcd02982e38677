// The shared texture set: the item sheet (balls, shadows, markers), the two
// menu sheets, three backgrounds and the court of the current match.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/al_texture.h"

namespace qx {

class TAlpha32VEK;
class TGlobal;

class TAllTx {
 public:
  // Keeps both links and loads the set at once (LoadTextures).
  TAllTx(TAlpha32VEK& drawer, TGlobal& glb);

  // Loads the palette "bmp\hpface.pal" and the sheets; a failed load is
  // reported in the global state as "ALib Err : TAllTx".
  void LoadTextures();
  // Court := "data\bmp\qxcourt<N>.png", forced, opaque; before every match.
  bool LoadCourt(int32_t n);

  std::array<TALTexture, 14> Unused;  // never loaded
  TALTexture Item;                    // item sheet, with a mirrored copy
  TALTexture Op;                      // menu sheets
  TALTexture Ope;
  std::array<TALTexture, 3> BG;  // backgrounds
  TALTexture Court;              // the court of the coming match

 private:
  TAlpha32VEK& drawer_;
  TGlobal& glb_;
};

}  // namespace qx
