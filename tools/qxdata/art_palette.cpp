// Colour rows of the characters. A row is 16 places of a ".pal" file; the
// game takes each place for one purpose (skin from the skin row, hair from
// the hair row, uniform from the team's row), so every row carries a full
// set and the members pick rows for skin, hair and eyes while each team's
// number picks its uniform.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "art.h"
#include "data/qd_arc.h"
#include "data/uniform_colour.h"
#include "data_error.h"

namespace qxdata {

namespace {

// Skin, hair and eye tables are indexed by row modulo their lengths, 8, 12 and 6. For example, row
// 13 takes skin 5, hair 1 and eye 1.
constexpr uint32_t kSkins[] = {
    Rgb(255, 222, 190), Rgb(244, 198, 158), Rgb(226, 176, 132), Rgb(200, 146, 100),
    Rgb(164, 112, 74),  Rgb(124, 82, 54),   Rgb(252, 208, 178), Rgb(220, 186, 150),
};
constexpr uint32_t kHairs[] = {
    Rgb(44, 40, 52),   Rgb(92, 56, 30),    Rgb(146, 94, 46),   Rgb(176, 84, 40),
    Rgb(236, 200, 88), Rgb(204, 62, 42),   Rgb(172, 172, 178), Rgb(54, 74, 156),
    Rgb(52, 124, 70),  Rgb(232, 124, 172), Rgb(122, 62, 152),  Rgb(240, 142, 40),
};
constexpr uint32_t kEyes[] = {
    Rgb(72, 40, 20), Rgb(40, 92, 204), Rgb(36, 132, 62),
    Rgb(24, 24, 34), Rgb(142, 92, 30), Rgb(92, 112, 142),
};
// Uniforms: one per team number, then spares for the rows no team takes.
constexpr uint32_t kTeams[] = {
    Rgb(250, 204, 40),  Rgb(80, 160, 240),  Rgb(150, 80, 220),  Rgb(240, 110, 30),
    Rgb(30, 170, 160),  Rgb(150, 210, 40),  Rgb(220, 40, 40),   Rgb(150, 226, 246),
    Rgb(150, 100, 60),  Rgb(120, 124, 136), Rgb(70, 60, 170),   Rgb(20, 20, 240),
    Rgb(20, 120, 200),  Rgb(60, 150, 50),   Rgb(40, 40, 60),    Rgb(236, 236, 228),
    Rgb(236, 90, 120),  Rgb(20, 240, 20),   Rgb(250, 180, 190), Rgb(200, 20, 160),
    Rgb(240, 230, 120), Rgb(100, 240, 140), Rgb(20, 240, 240),  Rgb(130, 30, 50),
    Rgb(100, 200, 120), Rgb(255, 160, 160), Rgb(90, 90, 90),    Rgb(255, 140, 0),
    Rgb(0, 100, 100),   Rgb(160, 0, 80),    Rgb(200, 200, 120), Rgb(60, 120, 255),
};
// The eight lines of four make 32 entries, so kPaletteRows is 32 and kTeams[r] is in range for
// every r that RowColour normalises.
static_assert(sizeof kTeams / sizeof kTeams[0] == kPaletteRows);

// These are the same in every row and are indexed by k - kInkWhite, so kInkWhite, kInkShoe and
// kInkMouth must be consecutive in that order.
constexpr uint32_t kShared[3] = {Rgb(246, 246, 250), Rgb(64, 62, 78), Rgb(196, 70, 74)};

// A place of a row is never the key colour, or it would show as a hole.
uint32_t NotKey(uint32_t c) {
  return c == kKeyColour ? Rgb(254, 0, 254) : c;
}

// Each file is 778 bytes: a 10-byte name header and 256 entries of three bytes, red then green
// then blue. File n covers rows 16n..16n+15, and entry c takes place c % 16 of row 16n + c / 16.
// For example, c = 37 is place 5 of row 16n + 2. Entry 0 is forced to the key colour, and byte 5
// of the header is replaced with the digit n.
std::vector<uint8_t> PalFile(int n) {
  std::vector<uint8_t> bytes(778, 0);
  std::memcpy(bytes.data(), "QXPAL0.PAL", 10);
  bytes[5] = static_cast<uint8_t>('0' + n);
  for (int c = 0; c < 256; ++c) {
    const uint32_t colour = RowColour(16 * n + c / 16, c % 16);
    const uint32_t at = (c == 0) ? kKeyColour : colour;
    bytes[10 + 3 * c] = static_cast<uint8_t>(at >> 16);
    bytes[11 + 3 * c] = static_cast<uint8_t>(at >> 8);
    bytes[12 + 3 * c] = static_cast<uint8_t>(at);
  }
  return bytes;
}

}  // namespace

uint32_t RowColour(int row, int k) {
  // Any row, negative ones included, folds into 0..31. For example, row -1 becomes 31.
  const int r = ((row % kPaletteRows) + kPaletteRows) % kPaletteRows;
  switch (k) {
    case kInkKey:
      return kKeyColour;
    case kInkLine:
      return kLineColour;
    case kInkEye:
      return NotKey(kEyes[r % 6]);
    case kInkHairHi:
    case kInkHair:
    case kInkHairLo: {
      const uint32_t base = kHairs[r % 12];
      const double f[] = {1.30, 1.0, 0.62};
      // f[k - kInkHairHi] needs the three hair inks to be consecutive. The high ink brightens by
      // 1.30 and the low one darkens to 0.62.
      return NotKey(Scale(base, f[k - kInkHairHi]));
    }
    case kInkTeam:
      return NotKey(kTeams[r]);
    case kInkTeamLo:
      return NotKey(Scale(kTeams[r], 0.70));
    case kInkWhite:
    case kInkShoe:
    case kInkMouth:
      return kShared[k - kInkWhite];
    // Every k not named above is treated as skin and indexes f[k - kInkSkinHi], so k must lie
    // within the five skin places.
    default: {
      // The skin ramp, places 3..7.
      const uint32_t base = kSkins[r % 8];
      const double f[] = {1.30, 1.12, 1.0, 0.84, 0.66};
      uint32_t c = Scale(base, f[k - kInkSkinHi]);
      if (k >= kInkSkin3) {
        c = Mix(c, Rgb(150, 40, 40), 0.12);  // warm shadows
      }
      return NotKey(c);
    }
  }
}

// Builds a 16-colour palette from six rows: a gives place 0, b place 2, c places 3..7, d places
// 8..10, e places 11..12 and f places 13..15. Place 1 is always the line colour.
std::array<uint32_t, 16> CharPalette(int a, int b, int c, int d, int e, int f) {
  std::array<uint32_t, 16> p{};
  p[0] = RowColour(a, 0);
  p[1] = kLineColour;
  p[2] = RowColour(b, 2);
  for (int i = 3; i <= 7; ++i) {
    p[static_cast<size_t>(i)] = RowColour(c, i);
  }
  for (int i = 8; i <= 10; ++i) {
    p[static_cast<size_t>(i)] = RowColour(d, i);
  }
  for (int i = 11; i <= 12; ++i) {
    p[static_cast<size_t>(i)] = RowColour(e, i);
  }
  for (int i = 13; i <= 15; ++i) {
    p[static_cast<size_t>(i)] = RowColour(f, i);
  }
  return p;
}

int UniformDistance(uint32_t a, uint32_t b) {
  // Takes the square root of the shared squared distance divided by 256 and truncates it. For
  // example, 25600 gives 10.
  return static_cast<int>(std::sqrt(static_cast<double>(qx::UniformDistanceSq256(a, b)) / 256.0));
}

// Each pair i < j is compared once, and the first pair under kMinUniformDistance throws with both
// team numbers.
void CheckUniformColours(std::span<const uint32_t> uniforms) {
  for (size_t i = 0; i < uniforms.size(); ++i) {
    for (size_t j = i + 1; j < uniforms.size(); ++j) {
      const int distance = UniformDistance(uniforms[i], uniforms[j]);
      if (distance < kMinUniformDistance) {
        throw DataError("pal.nk2", 0,
                        "the uniforms of teams " + std::to_string(i) + " and " + std::to_string(j) +
                            " are too alike (distance " + std::to_string(distance) + ", at least " +
                            std::to_string(kMinUniformDistance) + ")");
      }
    }
  }
}

// Each team needs at least one spare at least kMinUniformDistance away. With no spares, farthest
// stays 0.
void CheckAwayKits(std::span<const uint32_t> uniforms, std::span<const uint32_t> spares) {
  for (size_t team = 0; team < uniforms.size(); ++team) {
    int farthest = 0;
    for (const uint32_t spare : spares) {
      farthest = std::max(farthest, UniformDistance(uniforms[team], spare));
    }
    if (farthest < kMinUniformDistance) {
      throw DataError("pal.nk2", 0,
                      "no spare row is far enough from the uniform of team " +
                          std::to_string(team) + " to be its away kit (farthest " +
                          std::to_string(farthest) + ", at least " +
                          std::to_string(kMinUniformDistance) + ")");
    }
  }
}

std::span<const uint32_t> SpareUniforms() {
  // The spares are the kTeams entries after the first kUniformTeams.
  return std::span<const uint32_t>(kTeams + kUniformTeams, kPaletteRows - kUniformTeams);
}

std::span<const uint32_t> TeamUniforms() {
  return std::span<const uint32_t>(kTeams, kUniformTeams);
}

std::vector<uint8_t> DrawPaletteArchive() {
  // Both checks run before any bytes are built, so a colour table that breaks them produces no
  // archive.
  CheckUniformColours(TeamUniforms());
  CheckAwayKits(TeamUniforms(), SpareUniforms());
  const std::vector<uint8_t> pal0 = PalFile(0);
  const std::vector<uint8_t> pal1 = PalFile(1);
  // The two files cover rows 0..15 and 16..31, all 32 rows.
  const qx::QdaMember members[] = {{"qxpal0.pal", pal0}, {"qxpal1.pal", pal1}};
  qx::QdaBytes out = qx::QdaWriteArchive("PAL", 0, 1, 0, false, members);
  if (!out.ok()) {
    throw DataError("pal.nk2", 0, "archive not written: " + out.reason);
  }
  return std::move(out.bytes);
}

}  // namespace qxdata
