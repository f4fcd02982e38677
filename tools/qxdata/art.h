// The pictures of the data pack: palettes, character sheets, faces, the item
// sheet, courts, title and menu pictures and the bitmap font. Each picture
// comes from a generator function of its own file (art_*.cpp) that draws it
// from code and returns the finished file's bytes; DrawAllArt collects them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "art_canvas.h"
#include "data_pack.h"
#include "match/shot_rec.h"
#include "pack_sources.h"
#include "roster_source.h"
#include "text_table.h"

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

// Every picture of the data folder. Throws DataError for a source that the
// pictures cannot follow (a cell without a pose, the font file missing).
ArtOutput DrawAllArt(const ArtInput& input);

// ---- colour rows ("data/pal.nk2") ----

// Where each colour of a character palette sits. The game builds a
// character's 16 colours from six colour rows; entry i always comes from
// place i of its row, so every row carries a full set: an eye colour, a skin
// ramp, a hair ramp, a uniform pair and the shared colours.
enum CharInk : uint8_t {
  kInkKey = 0,     // transparent (the colour key of every character sheet)
  kInkLine = 1,    // outline; the game fixes this colour
  kInkEye = 2,     // iris
  kInkSkinHi = 3,  // skin ramp, light to dark
  kInkSkin1 = 4,
  kInkSkin2 = 5,
  kInkSkin3 = 6,
  kInkSkinLo = 7,
  kInkHairHi = 8,  // hair ramp
  kInkHair = 9,
  kInkHairLo = 10,
  kInkTeam = 11,  // uniform
  kInkTeamLo = 12,
  kInkWhite = 13,  // eye whites, socks, stripes
  kInkShoe = 14,
  kInkMouth = 15,
};

inline constexpr int kPaletteRows = 32;
inline constexpr uint32_t kKeyColour = 0xFF00FF;   // never used by anything that shows
inline constexpr uint32_t kLineColour = 0x313042;  // red 49, green 48, blue 66

// Place k (0..15) of colour row r (0..31), 0x00RRGGBB.
uint32_t RowColour(int row, int k);
// The 16 colours the game builds from row selectors A..F.
std::array<uint32_t, 16> CharPalette(int a, int b, int c, int d, int e, int f);
// The archive with "qxpal0.pal" and "qxpal1.pal" (tag "PAL", version 0.1.0);
// checks the uniforms first (CheckUniformColours).
std::vector<uint8_t> DrawPaletteArchive();

// Sides are told apart by their uniforms: every two teams' uniform colours
// lie at least this far apart (UniformDistance).
inline constexpr int kMinUniformDistance = 120;
inline constexpr int kUniformTeams = 24;
// Distance of two colours 0x00RRGGBB, RGB weighted by the mean red ("redmean"),
// close to how far apart the eye sees them; 0..765.
int UniformDistance(uint32_t a, uint32_t b);
// Throws DataError naming the first two uniforms closer than kMinUniformDistance.
void CheckUniformColours(std::span<const uint32_t> uniforms);
// The teams' uniform colours, team number order.
std::span<const uint32_t> TeamUniforms();
// The uniforms of the rows no team takes; a side meeting its own team wears the one
// farthest from its uniform.
std::span<const uint32_t> SpareUniforms();
// Throws DataError when a team has no spare uniform at least kMinUniformDistance away.
void CheckAwayKits(std::span<const uint32_t> uniforms, std::span<const uint32_t> spares);

// ---- the bitmap font ("data/bmp/font.png") ----

// Renders the font picture from the outline font file `ttf`: 8 x 12 cells,
// 21 a row, five colour variants of 108 rows. Throws DataError when the font
// cannot be read.
Canvas DrawFont(const std::string& ttf);
inline constexpr char kFontFile[] = "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf";
// `utf8` in the same font as a mask (1 = dot), 8 x 12 per character.
Canvas RenderTextMask(const std::string& ttf, const std::string& utf8);
// Glyph number -> the character it shows (UTF-8); empty for unused numbers.
std::string GlyphText(int glyph);

// ---- item sheet and scenery ----

Canvas DrawItemSheet();
Canvas DrawCourt(int n);  // 512 x 240, n = 0..4
Canvas DrawTitle(bool english, const std::string& ttf);
Canvas DrawBand(int style);  // 64 x 240 tile, style 0..2

// ---- characters ("data/char.nk2") ----

// Member name -> PNG bytes of the character archive. Bodies follow the cell
// table (face and hand points) and the poses source; faces are drawn for
// every face number of the rosters.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DrawCharacterSheets(
    const TextTable& cells, const TextTable& poses);

// Body sheet alone (index canvas) for checks.
Canvas DrawBodySheet(const TextTable& cells, const TextTable& poses);
// Face strip of one face number (index canvas 160 x 10).
Canvas DrawFaceStrip(int face);

}  // namespace qxdata
