#include "graphics/all_tx_char.h"

#include <algorithm>
#include <cstdio>

#include "data/glb_record.h"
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

TALLtxChar::TALLtxChar(TAlpha32VEK& Drawer, TGlobal& Glb, TGrpData* Grp)
    : drawer_(Drawer), glb_(Glb), grp_(Grp) {
  BuildSmallPalettes();
  LoadTeamPalettes();
  // Opened without digest, tag or version check; the reader still checks its
  // directory against the file before any member is read.
  Archive.Open(platform::DataPath("data\\char.nk2"));
  ResetBodySlots();
}

void TALLtxChar::SetSlot(int32_t I, int32_t Value) {
  if (I >= 0 && I < static_cast<int32_t>(IndexSlots.size()))
    IndexSlots[I] = Value;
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
      SmallPalettes[g][i] = drawer_.AddPalette(p);
    }
  }
}

void TALLtxChar::LoadTeamPalettes() {
  for (auto& row : ColourRows)
    row.fill(0);
  // Palettes built from the old rows would no longer match their selectors.
  palette_cache_.clear();
  TQDAStream pal;
  const QdaError opened = pal.Open(platform::DataPath("data\\pal.nk2"));
  if (!pal.Exists()) {
    glb_.ReportError(TErrorKind::kFileNotFound, "pal.nk2");
    return;
  }
  if (opened != QdaError::kNone || !pal.CheckDigest() || !QdaCheckTag(pal.Bytes(), "PAL")) {
    glb_.ReportError(TErrorKind::kFileVerErr, "pal.nk2");
    return;
  }
  for (int n = 0; n < 2; ++n) {
    const QdaBytes member = pal.GetStream("qxpal" + std::to_string(n) + ".pal");
    if (!member.ok())
      continue;
    std::span<const uint8_t> bytes = member.bytes;
    if (bytes.size() > 778)
      bytes = bytes.first(778);
    const TPalRecord colours = PalRecordFromPalFile(bytes);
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

TPalRecord TALLtxChar::BuildCharPalette(int32_t A, int32_t B, int32_t C, int32_t D, int32_t E,
                                        int32_t F) const {
  const auto& a = ColourRows[ClampRow(A)];
  const auto& b = ColourRows[ClampRow(B)];
  const auto& c = ColourRows[ClampRow(C)];
  const auto& d = ColourRows[ClampRow(D)];
  const auto& e = ColourRows[ClampRow(E)];
  const auto& f = ColourRows[ClampRow(F)];
  TPalRecord p;
  p.Colours[0] = a[0];
  p.Colours[1] = a[1];
  p.Colours[2] = b[2];
  for (int i = 3; i <= 7; ++i)
    p.Colours[i] = c[i];
  for (int i = 8; i <= 10; ++i)
    p.Colours[i] = d[i + 1];
  p.Colours[11] = e[12];
  p.Colours[12] = e[13];
  for (int i = 13; i <= 15; ++i)
    p.Colours[i] = f[i + 1];
  return p;
}

int32_t TALLtxChar::CharPalette(int32_t A, int32_t B, int32_t C, int32_t D, int32_t E, int32_t F) {
  const std::array<int32_t, 6> key{ClampRow(A), ClampRow(B), ClampRow(C),
                                   ClampRow(D), ClampRow(E), ClampRow(F)};
  const auto found = palette_cache_.find(key);
  if (found != palette_cache_.end())
    return found->second;
  const int32_t n = drawer_.AddPalette(BuildCharPalette(A, B, C, D, E, F));
  palette_cache_.emplace(key, n);
  return n;
}

bool TALLtxChar::LoadFaceStrip(TALTexture& Texture, int32_t Face, int32_t Palette) {
  char member[32];
  std::snprintf(member, sizeof member, "qxface%02d.png", Face / 12);
  const int32_t top = (Face % 12) * 10;
  return drawer_.LoadTextureQDA(Texture, member, Archive, true, true, 0, 2, Palette,
                                TDrawRect{0, top, 160, top + 10});
}

void TALLtxChar::LoadSingleChar(int32_t Slot, int32_t Team, int32_t Member, int32_t Face, int32_t A,
                                int32_t B, int32_t C, int32_t D, int32_t E, int32_t F) {
  (void)Slot;  // one single character
  (void)Team;
  (void)Member;
  if (Face < 0)
    return;
  SinglePalette = CharPalette(A, B, C, D, E, F);
  drawer_.LoadTextureQDA(SingleBody, "qxbody.png", Archive, false, true, 0, 1, SinglePalette);
  LoadFaceStrip(SingleFace, Face, SinglePalette);
}

void TALLtxChar::LoadAllFace(int32_t Team, int32_t Member, int32_t Face, int32_t A, int32_t B,
                             int32_t C, int32_t D, int32_t E, int32_t F) {
  if (!ValidTeam(Team) || !ValidMember(Member) || Face < 0)
    return;
  const int32_t palette = CharPalette(A, B, C, D, E, F);
  MemberPalettes[Team][Member] = palette;
  MemberRows[Team][Member] = TMemberRows{Team, B, C, D};
  const int32_t x = (Face / 16) * 16;
  const int32_t y = (Face % 16) * 10;
  drawer_.LoadTextureQDA(AllFaces[Team][Member], "qxallface.png", Archive, true, true, 0, 2,
                         palette, TDrawRect{x, y, x + 16, y + 10});
}

void TALLtxChar::LoadRosterFace(int32_t Team, int32_t Member, int32_t A, int32_t RowSet,
                                int32_t Row2, int32_t Row1, int32_t Row3, int32_t F, int32_t Face) {
  LoadAllFace(Team, Member, Face, A, Row3, Row1, Row2, RowSet, F);
}

void TALLtxChar::LoadAllBody(int32_t Team) {
  if (!ValidTeam(Team))
    return;
  drawer_.LoadTextureQDA(AllBodies[Team], "qxallbody.png", Archive, false, true, 0, 2,
                         MemberPalettes[Team][0]);
}

void TALLtxChar::LoadJaws() {
  for (int32_t i = 0; i < 16; ++i) {
    JawPalettes[i] = CharPalette(0, 0, i, 0, 0, 0);
    drawer_.LoadTextureQDA(Jaws[i], "qxjaw.png", Archive, false, true, 0, 2, JawPalettes[i]);
  }
}

void TALLtxChar::LoadMatchMember(int32_t Side, int32_t Slot, int32_t Face, int32_t Team,
                                 int32_t Member, std::span<const uint8_t> Appearance) {
  // Slot and member numbers can come from peers and rosters from user files:
  // a bad one loads nothing rather than writing outside the tables.
  if (!ValidSide(Side) || !ValidMember(Slot) || !ValidTeam(Team) || !ValidMember(Member) ||
      Appearance.size() < 6 || Face < 0) {
    return;
  }
  const int32_t b = Appearance[5];
  const int32_t c = Appearance[3];
  const int32_t d = Appearance[4];
  int32_t reuse = -1;
  for (int32_t m = 0; m < kCharMembers; ++m) {
    const TMemberRows& rows = MemberRows[Team][m];
    if (rows.B == b && rows.C == c && rows.D == d && BodyLoaded[Side][m] != 0) {
      reuse = m;
      break;
    }
  }
  const int32_t palette = MemberPalettes[Team][Member];
  if (reuse >= 0) {
    BodyFor[Side][Slot] = &MatchBodies[Side][reuse];
  } else {
    drawer_.LoadTextureQDA(MatchBodies[Side][Member], "qxbody.png", Archive, true, true, 0, 2,
                           palette);
    BodyFor[Side][Slot] = &MatchBodies[Side][Member];
    BodyLoaded[Side][Member] = 1;
  }
  LoadFaceStrip(MatchFaces[Side][Slot], Face, palette);
}

}  // namespace qx
