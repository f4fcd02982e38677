// The pictures of the data pack: palettes, character sheets, faces, the item
// sheet, courts, title and menu pictures and the bitmap font. Each picture
// comes from a generator function of its own file (art_*.cpp) that draws it
// from code and returns the finished file's bytes; DrawAllArt collects them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "data_pack.h"
#include "match/shot_rec.h"
#include "pack_sources.h"
#include "roster_source.h"

namespace qxdata {

struct ArtInput {
  const Rosters* rosters = nullptr;  // names, faces and colour rows of the characters
  const std::array<qx::TQXShotRec, qx::kShotRecCount>* shots = nullptr;
  const PackSources* sources = nullptr;
};

struct ArtOutput {
  std::vector<PackFile> files;     // "data/pal.nk2", "data/bmp/qxitem.png", ...
  std::vector<std::string> notes;  // pictures left out, and why
};

// Every picture of the data folder.
ArtOutput DrawAllArt(const ArtInput& input);

}  // namespace qxdata
