// The character texture set: per-character palettes built from team colour
// rows, and the recoloured body, face, all-bodies and jaw sheets read from the
// character archive. Every index that reaches an array here (team, member,
// slot, side, colour row) is checked first: rosters come from user files and
// slot numbers from peers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>

#include "data/qd_arc.h"
#include "graphics/al_texture.h"
#include "graphics/pal_list.h"

namespace qx {

class TAlpha32VEK;
class TGlobal;
class TGrpData;

inline constexpr int32_t kCharTeams = 24;
inline constexpr int32_t kCharMembers = 7;
inline constexpr int32_t kColourRows = 32;
inline constexpr int32_t kColoursPerRow = 17;

inline constexpr int32_t kFirstSpareRow = 24;  // rows no team's uniform takes
inline constexpr int32_t kUniformPlace = 12;   // the uniform's place in a colour row

// The team and colour-row selectors A to F a member's palette was built with
// (E chooses the uniform).
struct TMemberRows {
  int32_t Team = 0;
  int32_t A = 0;
  int32_t B = 0;
  int32_t C = 0;
  int32_t D = 0;
  int32_t E = 0;
  int32_t F = 0;
};

class TALLtxChar {
 public:
  // Builds the 44 small palettes, reads the colour rows from "data\pal.nk2",
  // opens "data\char.nk2" and clears the body cache. Grp is kept, not used.
  TALLtxChar(TAlpha32VEK& drawer, TGlobal& glb, TGrpData* grp);

  void SetSlot(int32_t i, int32_t value);
  // Forgets which bodies are loaded for the match; nothing is reused after it.
  void ResetBodySlots();
  // The single character of the menus: palette from A..F, body and face strip.
  void LoadSingleChar(int32_t slot, int32_t team, int32_t member, int32_t face, int32_t a,
                      int32_t b, int32_t c, int32_t d, int32_t e, int32_t f);
  // A member's palette (kept for its body and all-bodies sheet) and its face cell.
  void LoadAllFace(int32_t team, int32_t member, int32_t face, int32_t a, int32_t b, int32_t c,
                   int32_t d, int32_t e, int32_t f);
  // LoadAllFace in the order the match data hands a roster character over:
  // (team, member, A, row set, ColourRow2, ColourRow1, ColourRow3, F, Face).
  // The rows go where the single character's take them: B = ColourRow3
  // (byte 133), C = ColourRow1 (byte 131), D = ColourRow2 (byte 132), E = the
  // row set; so the body reuse test (bytes 5, 3, 4 of the appearance) matches.
  void LoadRosterFace(int32_t team, int32_t member, int32_t a, int32_t row_set, int32_t row2,
                      int32_t row1, int32_t row3, int32_t f, int32_t face);
  // The all-bodies sheet of a team in the colours of its member 0.
  void LoadAllBody(int32_t team);
  // The jaw sheet in 16 colourings.
  void LoadJaws();
  // One player of the coming match: body (shared with an earlier member of the
  // side with the same rows B, C, D) and face strip. Appearance: the character's
  // appearance bytes (B = byte 5, C = byte 3, D = byte 4). Bad indices are skipped.
  // Away: the member wears its team's away kit (a side that meets its own team).
  void LoadMatchMember(int32_t side, int32_t slot, int32_t face, int32_t team, int32_t member,
                       std::span<const uint8_t> appearance, bool away = false);
  // The spare row whose uniform lies farthest from the uniform of `home_row` (the lowest
  // of equals): the away kit of the teams that wear that row.
  int32_t AwayRow(int32_t home_row) const;

  // Colour rows; a selector outside 0..31 is clamped.
  TPalRecord BuildCharPalette(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                              int32_t f) const;
  // The palette number for the selectors A..F: built and added the first time,
  // found again every later time, so repeated loads do not grow the palette list.
  int32_t CharPalette(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f);
  // Re-reads the colour rows from "data\pal.nk2" (all 0 when missing or refused).
  void LoadTeamPalettes();
  uint32_t ColourRow(int32_t row, int32_t colour) const { return ColourRows[row][colour]; }

  std::array<int32_t, 5> IndexSlots{-1, -1, -1, -1, 0};
  std::array<std::array<int32_t, 11>, 4> SmallPalettes{};
  std::array<std::array<uint32_t, kColoursPerRow>, kColourRows> ColourRows{};  // 0x00RRGGBB
  int32_t SinglePalette = -1;
  std::array<int32_t, 16> JawPalettes{};
  std::array<std::array<uint8_t, kCharMembers>, 2> BodyLoaded{};
  TQDAStream Archive;  // "data\char.nk2"
  std::array<std::array<int32_t, kCharMembers>, kCharTeams> MemberPalettes{};
  std::array<std::array<TMemberRows, kCharMembers>, kCharTeams> MemberRows{};
  std::array<std::array<TALTexture, 2>, 5> Spare5x2;  // never loaded; the drawing may refer to it
  std::array<std::array<TALTexture, kCharMembers>, 2> MatchBodies;  // [side][member]
  std::array<std::array<TALTexture, kCharMembers>, 2> MatchFaces;   // [side][slot]
  std::array<std::array<TALTexture*, kCharMembers>, 2> BodyFor{};   // [side][slot], not owned
  std::array<std::array<TALTexture, kCharMembers>, kCharTeams> AllFaces;
  std::array<TALTexture, kCharTeams> AllBodies;
  std::array<std::array<TALTexture, kCharMembers>, 4> Spare4x7;  // never loaded
  std::array<TALTexture, 16> Jaws;
  TALTexture SingleBody;
  TALTexture SingleFace;

 private:
  void BuildSmallPalettes();
  bool LoadFaceStrip(TALTexture& texture, int32_t face, int32_t palette);

  TAlpha32VEK& drawer_;
  TGlobal& glb_;
  TGrpData* grp_;
  std::map<std::array<int32_t, 6>, int32_t> palette_cache_;
};

}  // namespace qx
