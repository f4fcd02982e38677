/*
 * Builds every art file of the pack in memory: the palette archive, a character archive made from
 * cells.txt and poses.txt, the font and item pictures, two title pictures, three menu bands and
 * five courts, each picture PNG-encoded. DrawAllArt collects them as path and bytes pairs in
 * out.files and throws DataError when an archive cannot be written. A final pass rejects any entry
 * whose bytes are empty.
 */
#include <string>

#include "art.h"
#include "data/qd_arc.h"
#include "data_error.h"

namespace qxdata {

ArtOutput DrawAllArt(const ArtInput& input) {
  ArtOutput out;
  const PackSources& src = *input.sources;
  const TextTable cells = TextTable::Parse("cells.txt", src.Text("cells.txt"));
  const TextTable poses = TextTable::Parse("poses.txt", src.Text("poses.txt"));

  out.files.push_back({"data/pal.nk2", DrawPaletteArchive()});

  const auto sheets = DrawCharacterSheets(cells, poses);
  std::vector<qx::QdaMember> members;
  for (const auto& [name, bytes] : sheets) {
    members.push_back(qx::QdaMember{name, bytes});
  }
  // The members go into the "CHAR" archive in the order DrawCharacterSheets returned them.
  qx::QdaBytes chars = qx::QdaWriteArchive("CHAR", 0, 0, 0, false, members);
  if (!chars.ok()) {
    throw DataError("char.nk2", 0, "archive not written: " + chars.reason);
  }
  out.files.push_back({"data/char.nk2", std::move(chars.bytes)});

  out.files.push_back({"data/bmp/font.png", EncodeRgbPng(DrawFont(kFontFile))});
  out.files.push_back({"data/bmp/qxitem.png", EncodeRgbPng(DrawItemSheet())});
  out.files.push_back({"data/bmp/qxop.png", EncodeRgbPng(DrawTitle(false, kFontFile))});
  out.files.push_back({"data/bmp/qxope.png", EncodeRgbPng(DrawTitle(true, kFontFile))});
  for (int i = 0; i < 3; ++i) {
    out.files.push_back({"data/bmp/qxbg" + std::to_string(i) + ".png", EncodeRgbPng(DrawBand(i))});
  }
  for (int n = 0; n < 5; ++n) {
    out.files.push_back(
        {"data/bmp/qxcourt" + std::to_string(n) + ".png", EncodeRgbPng(DrawCourt(n))});
  }
  // The title pictures and the font depend on kFontFile, so a missing font has already thrown in
  // DrawFont before this check runs.
  for (const PackFile& f : out.files) {
    if (f.bytes.empty()) {
      throw DataError(f.path, 0, "picture not encoded");
    }
  }
  return out;
}

}  // namespace qxdata
