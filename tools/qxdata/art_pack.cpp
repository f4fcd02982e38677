#include "art.h"

namespace qxdata {

ArtOutput DrawAllArt(const ArtInput& input) {
  (void)input;
  ArtOutput out;
  out.notes.push_back("pictures and font are not drawn by this build of the tool");
  return out;
}

}  // namespace qxdata
