#include "graphics/al_texture.h"

#include "graphics/alpha32.h"
#include "graphics/display_surface.h"

namespace qx {

TALTexture::TALTexture() = default;

TALTexture::~TALTexture() {
  // An owner that forgets FreeTexture must not leave the manager a dangling entry.
  if (Manager != nullptr)
    Manager->FreeTexture(*this);
}

bool TALTexture::SurfacesRestored() const {
  return (Tile != nullptr && Tile->Restored()) || (Mirror != nullptr && Mirror->Restored());
}

}  // namespace qx
