/*
 * Builds character palettes and loads character textures from the char archive. The constructor
 * adds the small palettes, reads the team colour rows from pal.nk2 and opens the archive.
 * CharPalette combines slices of six colour rows into a drawer palette and caches its number.
 * LoadAllFace stores each member's palette and rows, which LoadAllBody and LoadMatchMember read,
 * so those calls need LoadAllFace for that team first.
 */
#include "graphics/all_tx_char.h"

#include <algorithm>
#include <cstdio>

#include "data/glb_record.h"
#include "data/uniform_colour.h"
#include "graphics/alpha32_vek.h"
#include "platform/paths.h"

namespace qx {

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return (r << 16) | (g << 8) | b;
}

constexpr uint32_t kSmallS1[4] = {Rgb(0, 0, 0), Rgb(167, 0, 0), Rgb(0, 0, 0), Rgb(67, 47, 0)};
constexpr uint32_t kSmallS2[4] = {Rgb(255, 150, 95), Rgb(255, 155, 59), Rgb(203, 79, 15),
                                  Rgb(255, 191, 179)};
constexpr uint32_t kSmallS3[11] = {Rgb(255, 255, 255), Rgb(0, 131, 139),  Rgb(219, 43, 0),
                                   Rgb(79, 223, 75),   Rgb(191, 0, 191),  Rgb(167, 139, 253),
                                   Rgb(71, 0, 159),    Rgb(59, 191, 255), Rgb(131, 0, 243),
                                   Rgb(0, 81, 0),      Rgb(27, 63, 95)};
// Colour 1 of every row: a fixed outline colour.
constexpr uint32_t kRowColour1 = Rgb(49, 48, 66);

int32_t ClampRow(int32_t row) {
  return std::clamp(row, 0, kColourRows - 1);
}
bool ValidTeam(int32_t t) {
  return t >= 0 && t < kCharTeams;
}
bool ValidMember(int32_t m) {
  return m >= 0 && m < kCharMembers;
}
bool ValidSide(int32_t s) {
  return s == 0 || s == 1;
}

}  // namespace

TALLtxChar::TALLtxChar(TAlpha32VEK& drawer, TGlobal& glb, TGrpData* grp)
    : drawer_(drawer), glb_(glb), grp_(grp) {
  BuildSmallPalettes();
  LoadTeamPalettes();
  // Opened without digest, tag or version check; the reader still checks its
  // directory against the file before any member is read.
  Archive.Open(platform::DataPath("data\\char.nk2"));
  ResetBodySlots();
}

void TALLtxChar::SetSlot(int32_t i, int32_t value) {
  if (i >= 0 && i < static_cast<int32_t>(IndexSlots.size()))
    IndexSlots[i] = value;
}

void TALLtxChar::ResetBodySlots() {
  for (int s = 0; s < 2; ++s) {
    BodyLoaded[s].fill(0);
    BodyFor[s].fill(nullptr);
  }
}

void TALLtxChar::BuildSmallPalettes() {
  for (int g = 0; g < 4; ++g) {
    for (int i = 0; i < 11; ++i) {
      TPalRecord p;
      p.Colours[0] = Rgb(160, 160, 160);
      p.Colours[1] = Rgb(255, 255, 255);
      p.Colours[2] = kSmallS1[g];
      p.Colours[3] = kSmallS2[g];
      p.Colours[4] = kSmallS3[i];
      // SmallPalettes[g][i] keeps the drawer's number for group g and colour i. Colours 0 and 1
      // are shared, 2 and 3 come from the group and 4 from i.
      SmallPalettes[g][i] = drawer_.AddPalette(p);
    }
  }
}

void TALLtxChar::LoadTeamPalettes() {
  // Rows start at zero, so a missing file, a bad file or an unreadable member leaves the rows it
  // would fill at zero.
  for (auto& row : ColourRows)
    row.fill(0);
  // Palettes built from the old rows would no longer match their selectors.
  palette_cache_.clear();
  TQDAStream pal;
  const QdaResult opened = pal.Open(platform::DataPath("data\\pal.nk2"));
  if (!pal.Exists()) {
    glb_.ReportError(TErrorKind::kFileNotFound, "pal.nk2");
    return;
  }
  // A file that exists but fails to open, fails its digest or lacks its PAL tag is reported as a
  // version error, not as missing.
  if (!opened.ok() || !pal.CheckDigest().ok() || !QdaCheckTag(pal.Bytes(), "PAL").ok()) {
    glb_.ReportError(TErrorKind::kFileVerErr, "pal.nk2");
    return;
  }
  for (int n = 0; n < 2; ++n) {
    const QdaBytes member = pal.GetStream("qxpal" + std::to_string(n) + ".pal");
    if (!member.ok())
      continue;
    std::span<const uint8_t> bytes = member.bytes;
    // Longer members are cut to their first 778 bytes before parsing.
    if (bytes.size() > 778)
      bytes = bytes.first(778);
    const TPalRecord colours = PalRecordFromPalFile(bytes);
    // Member n fills rows 16n..16n+15. Example: row 17 (base 16) gets places 2..7 from colours
    // 18..23 and places 9..16 from colours 24..31. Place 0 is the file's colour 0, place 1 the
    // outline and place 8 zero.
    for (int r = 16 * n; r < 16 * n + 16; ++r) {
      auto& row = ColourRows[r];
      const int base = 16 * (r % 16);
      row[0] = colours.Colours[0];
      row[1] = kRowColour1;
      for (int j = 2; j <= 7; ++j)
        row[j] = colours.Colours[base + j];
      row[8] = 0;
      for (int j = 9; j <= 16; ++j)
        row[j] = colours.Colours[base + j - 1];
    }
  }
}

TPalRecord TALLtxChar::BuildCharPalette(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                        int32_t f) const {
  const auto& row_a = ColourRows[ClampRow(a)];
  const auto& row_b = ColourRows[ClampRow(b)];
  const auto& row_c = ColourRows[ClampRow(c)];
  const auto& row_d = ColourRows[ClampRow(d)];
  const auto& row_e = ColourRows[ClampRow(e)];
  const auto& row_f = ColourRows[ClampRow(f)];
  // Entries 8..15 read row places one higher, which skips the zero at place 8. Entries 8-10 come
  // from d places 9-11, entries 11-12 from e places 12-13, and entries 13-15 from f places 14-16.
  TPalRecord p;
  p.Colours[0] = row_a[0];
  p.Colours[1] = row_a[1];
  p.Colours[2] = row_b[2];
  for (int i = 3; i <= 7; ++i)
    p.Colours[i] = row_c[i];
  for (int i = 8; i <= 10; ++i)
    p.Colours[i] = row_d[i + 1];
  p.Colours[11] = row_e[12];
  p.Colours[12] = row_e[13];
  for (int i = 13; i <= 15; ++i)
    p.Colours[i] = row_f[i + 1];
  return p;
}

int32_t TALLtxChar::CharPalette(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
  // The key holds the clamped rows, so rows that clamp alike share one palette number. The cache
  // is emptied whenever the rows are reloaded.
  const std::array<int32_t, 6> key{ClampRow(a), ClampRow(b), ClampRow(c),
                                   ClampRow(d), ClampRow(e), ClampRow(f)};
  const auto found = palette_cache_.find(key);
  if (found != palette_cache_.end())
    return found->second;
  const int32_t n = drawer_.AddPalette(BuildCharPalette(a, b, c, d, e, f));
  palette_cache_.emplace(key, n);
  return n;
}

bool TALLtxChar::LoadFaceStrip(TALTexture& texture, int32_t face, int32_t palette) {
  char member[32];
  // Each sheet holds twelve 10-pixel strips. Example: face 27 loads qxface02.png, rows 30..40,
  // full 160 width.
  std::snprintf(member, sizeof member, "qxface%02d.png", face / 12);
  const int32_t top = (face % 12) * 10;
  return drawer_.LoadTextureQDA(texture, member, Archive, true, true, 0, kmGivenColour, palette,
                                TDrawRect{0, top, 160, top + 10});
}

void TALLtxChar::LoadSingleChar(int32_t slot, int32_t team, int32_t member, int32_t face, int32_t a,
                                int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
  (void)slot;  // one single character
  (void)team;
  (void)member;
  // A negative face would give a negative sheet and strip, so nothing is loaded.
  if (face < 0)
    return;
  SinglePalette = CharPalette(a, b, c, d, e, f);
  drawer_.LoadTextureQDA(SingleBody, "qxbody.png", Archive, false, true, 0, kmFirstClear,
                         SinglePalette);
  LoadFaceStrip(SingleFace, face, SinglePalette);
}

void TALLtxChar::LoadAllFace(int32_t team, int32_t member, int32_t face, int32_t a, int32_t b,
                             int32_t c, int32_t d, int32_t e, int32_t f) {
  if (!ValidTeam(team) || !ValidMember(member) || face < 0)
    return;
  const int32_t palette = CharPalette(a, b, c, d, e, f);
  MemberPalettes[team][member] = palette;
  MemberRows[team][member] = TMemberRows{team, a, b, c, d, e, f};
  // qxallface.png is a grid of 16-by-10 cells, 16 faces per column. Example: face 35 is the cell
  // at x 32..48, y 30..40.
  const int32_t x = (face / 16) * 16;
  const int32_t y = (face % 16) * 10;
  drawer_.LoadTextureQDA(AllFaces[team][member], "qxallface.png", Archive, true, true, 0,
                         kmGivenColour, palette, TDrawRect{x, y, x + 16, y + 10});
}

void TALLtxChar::LoadRosterFace(int32_t team, int32_t member, int32_t a, int32_t row_set,
                                int32_t row2, int32_t row1, int32_t row3, int32_t f, int32_t face) {
  // Roster order maps onto LoadAllFace's rows as b = row3, c = row1, d = row2 and e = row_set.
  LoadAllFace(team, member, face, a, row3, row1, row2, row_set, f);
}

void TALLtxChar::LoadAllBody(int32_t team) {
  if (!ValidTeam(team))
    return;
  // Uses the palette LoadAllFace stored for member 0 of the team.
  drawer_.LoadTextureQDA(AllBodies[team], "qxallbody.png", Archive, false, true, 0, kmGivenColour,
                         MemberPalettes[team][0]);
}

void TALLtxChar::LoadJaws() {
  for (int32_t i = 0; i < 16; ++i) {
    // Only row c varies, so jaw i takes colours 3-7 from row i and the rest from row 0.
    JawPalettes[i] = CharPalette(0, 0, i, 0, 0, 0);
    drawer_.LoadTextureQDA(Jaws[i], "qxjaw.png", Archive, false, true, 0, kmGivenColour,
                           JawPalettes[i]);
  }
}

int32_t TALLtxChar::AwayRow(int32_t home_row) const {
  const uint32_t home = ColourRows[ClampRow(home_row)][kUniformPlace];
  // Starting at -1 lets the first spare row win even at distance 0. The strict > keeps the
  // earliest row on ties.
  int32_t best = kFirstSpareRow;
  int64_t best_distance = -1;
  for (int32_t row = kFirstSpareRow; row < kColourRows; ++row) {
    const int64_t distance = UniformDistanceSq256(home, ColourRows[row][kUniformPlace]);
    if (distance > best_distance) {
      best = row;
      best_distance = distance;
    }
  }
  return best;
}

void TALLtxChar::LoadMatchMember(int32_t side, int32_t slot, int32_t face, int32_t team,
                                 int32_t member, std::span<const uint8_t> appearance, bool away) {
  // Slot and member numbers can come from peers and rosters from user files:
  // a bad one loads nothing rather than writing outside the tables.
  if (!ValidSide(side) || !ValidMember(slot) || !ValidTeam(team) || !ValidMember(member) ||
      appearance.size() < 6 || face < 0) {
    return;
  }
  // Appearance bytes 5, 3 and 4 are the body rows b, c and d.
  const int32_t b = appearance[5];
  const int32_t c = appearance[3];
  const int32_t d = appearance[4];
  int32_t reuse = -1;
  // A body already loaded on this side for a team member with the same b, c and d rows is shared:
  // the slot points at that texture instead of loading again.
  for (int32_t m = 0; m < kCharMembers; ++m) {
    const TMemberRows& rows = MemberRows[team][m];
    if (rows.B == b && rows.C == c && rows.D == d && BodyLoaded[side][m] != 0) {
      reuse = m;
      break;
    }
  }
  const TMemberRows& own = MemberRows[team][member];
  // Away play swaps row e, which gives palette colours 11 and 12, for the spare row furthest from
  // it.
  const int32_t palette = away ? CharPalette(own.A, own.B, own.C, own.D, AwayRow(own.E), own.F)
                               : MemberPalettes[team][member];
  if (reuse >= 0) {
    BodyFor[side][slot] = &MatchBodies[side][reuse];
  } else {
    drawer_.LoadTextureQDA(MatchBodies[side][member], "qxbody.png", Archive, true, true, 0,
                           kmGivenColour, palette);
    BodyFor[side][slot] = &MatchBodies[side][member];
    BodyLoaded[side][member] = 1;
  }
  // The face strip is loaded for every slot with this call's palette, even when the body is
  // shared.
  LoadFaceStrip(MatchFaces[side][slot], face, palette);
}

}  // namespace qx
