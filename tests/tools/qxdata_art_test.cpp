// The data pack's pictures: what the game's loaders make of them, and the
// places the drawing code reads (body cells, faces, font cells, item cells).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "art.h"
#include "data/glb_record.h"
#include "data/qd_arc.h"
#include "data_error.h"
#include "data_pack.h"
#include "graphics/all_tx.h"
#include "graphics/all_tx_char.h"
#include "graphics/alpha32_vek.h"
#include "graphics/display.h"
#include "graphics/font_draw.h"
#include "graphics/sheet_places.h"
#include "match/char_rec.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "roster_source.h"
#include "tools/support/pack_fixture.h"

namespace qxdata {
namespace {

using testing::RepoSources;
using testing::ScratchFolder;

// Parses one source text into a table, passing the file name along with the text.
TextTable Table(const PackSources& s, const char* name) {
  return TextTable::Parse(name, s.Text(name));
}

// Returns true as soon as any pixel in the w×h rectangle at (x, y) differs from the empty value. A
// rectangle with zero width or height gives false.
bool AnyInk(const Canvas& c, int x, int y, int w, int h, uint32_t empty) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      if (c.At(i, j) != empty) {
        return true;
      }
    }
  }
  return false;
}

// Copies a w×h region starting at (x, y) into a new canvas. This lets whole cells be compared as
// pixel vectors or stored in sets.
Canvas Cut(const Canvas& c, int x, int y, int w, int h) {
  Canvas out(w, h);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      out.Set(i, j, c.At(x + i, y + j));
    }
  }
  return out;
}

// ---- the game's loaders on the built pack ----

class LoadedArt : public ::testing::Test {
 protected:
  // Each test installs the pack into a fresh scratch folder and opens a 512×240 window. It then
  // builds a drawer with scale 1 over that display and glb_.
  void SetUp() override {
    pack_ = testing::InstallRepoPack(folder_.Path());
    ASSERT_TRUE(display_.ChangeToWindow(512, 240));
    drawer_ = std::make_unique<qx::TAlpha32VEK>(&display_, &glb_, 1, 10000);
  }

  ScratchFolder folder_;
  DataPack pack_;
  qx::TGlobal glb_;
  qx::TDDDD display_;
  // Members are destroyed in reverse order, so drawer_ goes before display_ and glb_, whose
  // addresses it was given.
  std::unique_ptr<qx::TAlpha32VEK> drawer_;
};

// The uniform colour list must hold one colour per team, and every pair must pass the distance
// check. Identical colours are at distance 0, and the distance is the same in both directions.
TEST(UniformColours, EveryTwoTeamsAreToldApart) {
  const std::span<const uint32_t> uniforms = TeamUniforms();
  ASSERT_EQ(uniforms.size(), static_cast<size_t>(kUniformTeams));
  EXPECT_NO_THROW(CheckUniformColours(uniforms));
  EXPECT_EQ(UniformDistance(0x000000, 0x000000), 0);
  EXPECT_EQ(UniformDistance(0x000000, 0xFFFFFF), 764);  // black to white, the largest
  EXPECT_EQ(UniformDistance(0x123456, 0x654321), UniformDistance(0x654321, 0x123456));
  // Two oranges a shade apart are refused, naming both teams.
  const uint32_t close[] = {0x2060C0, 0xF06E1E, 0xC85A0A};
  try {
    CheckUniformColours(close);
    ADD_FAILURE() << "two alike uniforms passed";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("teams 1 and 2"), std::string::npos) << e.what();
  }
}

// Loading the shared sheets must leave no error message and no failed loads. The item sheet and
// the font take their transparent colour from pixel (0, 0); a non-key pixel at (8, 8) shows the
// sheet is not blank.
TEST_F(LoadedArt, SharedSheetsCourtsAndFontLoadWithTheirKeys) {
  qx::TAllTx set(*drawer_, glb_);
  EXPECT_EQ(glb_.ErrMsg(), "");
  EXPECT_EQ(drawer_->FailedLoads, 0u);
  EXPECT_EQ(set.Item.ImageWidth, 256);
  EXPECT_EQ(set.Item.ImageHeight, 176);
  EXPECT_EQ(set.Item.HasMirror, 1);
  // The item sheet is keyed by its first pixel, which must be the background.
  ASSERT_TRUE(set.Item.HasSurface());
  EXPECT_TRUE(set.Item.Tile->HasColourKey());
  EXPECT_EQ(set.Item.Tile->ColourKey(), set.Item.Tile->GetPixel(0, 0));
  EXPECT_NE(set.Item.Tile->GetPixel(8, 8), set.Item.Tile->ColourKey());  // the ball
  for (const qx::TALTexture* t : {&set.Op, &set.Ope}) {
    EXPECT_EQ(t->ImageWidth, 512);
    EXPECT_EQ(t->ImageHeight, 240);
  }
  for (const qx::TALTexture& band : set.BG) {
    EXPECT_EQ(band.ImageWidth * 8, 512);  // drawn eight times across the screen
    EXPECT_EQ(band.ImageHeight, 240);
  }
  // Each LoadCourt call replaces set.Court, so the size is checked after every one of the five
  // courts.
  for (int n = 0; n < 5; ++n) {
    ASSERT_TRUE(set.LoadCourt(n)) << n;
    EXPECT_EQ(set.Court.ImageWidth, 512);
    EXPECT_EQ(set.Court.ImageHeight, 240);
  }

  // The font sheet is 21 cells of 8 px across. It holds 5 colour variants of 9 rows of 12 px, so
  // each variant is 108 px tall and the sheet is 540 px.
  qx::TFontDraw font(*drawer_, "data\\");
  const qx::TALTexture& f = font.Font();
  ASSERT_TRUE(f.HasSurface());
  EXPECT_EQ(f.ImageWidth, 21 * 8);
  EXPECT_EQ(f.ImageHeight, 5 * 108);
  EXPECT_TRUE(f.Tile->HasColourKey());
  EXPECT_EQ(f.Tile->ColourKey(), f.Tile->GetPixel(0, 0));
}

// The game's colour rows must match the generator's. Place 0 is the key, places 2..7 match
// directly, and places 9..16 are shifted by one, so game place 9 reads generator place 8.
TEST_F(LoadedArt, CharacterSheetsLoadInEveryMembersColours) {
  const Rosters rosters =
      BuildRosters(Table(RepoSources(), "teams.txt"), Table(RepoSources(), "members.txt"));
  qx::TALLtxChar chars(*drawer_, glb_, nullptr);
  ASSERT_EQ(glb_.ErrMsg(), "");
  // The colour rows the game reads are the ones the generator drew with.
  for (int r = 0; r < kPaletteRows; ++r) {
    EXPECT_EQ(chars.ColourRow(r, 0), kKeyColour) << r;
    for (int j = 2; j <= 7; ++j) {
      EXPECT_EQ(chars.ColourRow(r, j), RowColour(r, j)) << r << " " << j;
    }
    for (int j = 9; j <= 16; ++j) {
      EXPECT_EQ(chars.ColourRow(r, j), RowColour(r, j - 1)) << r << " " << j;
    }
  }

  chars.LoadJaws();
  for (const qx::TALTexture& jaw : chars.Jaws) {
    EXPECT_TRUE(jaw.HasSurface());
  }
  // Roster records are laid out as 24 teams of 7, indexed team*7+m. For example, team 3 slot 2 is
  // record 23.
  for (int team = 0; team < 24; ++team) {
    for (int m = 0; m < 7; ++m) {
      const qx::TQXCharRec& rec = rosters.chars[static_cast<size_t>(team * 7 + m)];
      // The appearance bytes start at byte offset 128 of the raw record. Only offsets 0, 3, 4 and
      // 5 are passed to LoadAllFace.
      const uint8_t* a = reinterpret_cast<const uint8_t*>(&rec) + 128;
      chars.LoadAllFace(team, m, a[0], 0, a[5], a[3], a[4], team, 0);
      const qx::TALTexture& face = chars.AllFaces[team][m];
      ASSERT_TRUE(face.HasSurface()) << team << " " << m;
      EXPECT_EQ(face.ImageWidth, 16);
      EXPECT_EQ(face.ImageHeight, 10);
    }
    chars.LoadAllBody(team);
    // Only lower bounds are checked for body sheets, 22 wide and 23 tall.
    EXPECT_GE(chars.AllBodies[team].ImageWidth, 22);
    EXPECT_GE(chars.AllBodies[team].ImageHeight, 23);
  }

  // The body slots are cleared before all seven members of team 3 are loaded into side 0.
  chars.ResetBodySlots();
  for (int slot = 0; slot < 7; ++slot) {
    const qx::TQXCharRec& rec = rosters.chars[static_cast<size_t>(3 * 7 + slot)];
    const uint8_t* a = reinterpret_cast<const uint8_t*>(&rec) + 128;
    chars.LoadMatchMember(0, slot, a[0], 3, slot, std::span<const uint8_t>(a, 8));
    ASSERT_NE(chars.BodyFor[0][static_cast<size_t>(slot)], nullptr) << slot;
    const qx::TALTexture& face = chars.MatchFaces[0][static_cast<size_t>(slot)];
    ASSERT_TRUE(face.HasSurface());
    // A match face strip is 160 px wide, which holds 10 poses of 16 px each.
    EXPECT_EQ(face.ImageWidth, 160);
    EXPECT_EQ(face.ImageHeight, 10);
  }
  // A body sheet: transparent around the figure (palette place 0 is the key),
  // the uniform of team 3 on the chest of cell 0.
  const qx::TALTexture& body = *chars.BodyFor[0][0];
  ASSERT_TRUE(body.Tile->HasColourKey());
  EXPECT_EQ(body.Tile->ColourKey(), body.Tile->GetPixel(0, 0));
  bool uniform = false;
  // Scans the top-left 32×32 cell for team 3's team-ink colour. The mask drops the top byte, so
  // only the RGB part is compared.
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      uniform = uniform || (body.Tile->GetPixel(x, y) & 0xFFFFFFu) == RowColour(3, kInkTeam);
    }
  }
  EXPECT_TRUE(uniform);
}

// One frame as the match draws it, at window scale 2: court, players of
// both sides (the right side mirrored), ball, shadows, markers, the score
// display and text. Whatever is transparent in a picture must let the court
// through: the key colour never reaches the screen.
TEST(LoadedFrame, NoKeyColourReachesTheScreen) {
  // A 1024×480 window at drawer scale 2 gives a 512×240 logical screen, the size the court is
  // drawn at.
  ScratchFolder folder;
  testing::InstallRepoPack(folder.Path());
  const PackSources src = RepoSources();
  const Rosters rosters = BuildRosters(Table(src, "teams.txt"), Table(src, "members.txt"));
  const TextTable cells = Table(src, "cells.txt");

  qx::TGlobal glb;
  qx::TDDDD display;
  ASSERT_TRUE(display.ChangeToWindow(1024, 480));
  qx::TAlpha32VEK drawer(&display, &glb, 2, 10000);
  qx::TAllTx shared(drawer, glb);
  ASSERT_TRUE(shared.LoadCourt(2));
  qx::TFontDraw font(drawer, "data\\");
  qx::TALLtxChar chars(drawer, glb, nullptr);
  chars.LoadJaws();
  const auto appearance = [&](int team, int m) {
    const qx::TQXCharRec& rec = rosters.chars[static_cast<size_t>(team * 7 + m)];
    return reinterpret_cast<const uint8_t*>(&rec) + 128;
  };
  // Side 0 fields team 0 and side 1 fields team 5. Both face and match sheets are loaded for all
  // seven members of each side.
  const int teams[2] = {0, 5};
  for (int side = 0; side < 2; ++side) {
    for (int m = 0; m < 7; ++m) {
      const uint8_t* a = appearance(teams[side], m);
      chars.LoadAllFace(teams[side], m, a[0], 0, a[5], a[3], a[4], teams[side], 0);
      chars.LoadMatchMember(side, m, a[0], teams[side], m, std::span<const uint8_t>(a, 8));
    }
  }
  ASSERT_EQ(glb.ErrMsg(), "");

  display.ClearBackBuffer();
  drawer.DrawBGAt(shared.Court, 0, 0, 512, 240, 0, 0, 90, 255, 0xFFFFFF, 0, 0, 0);
  // Cells are laid out 14 per row, 36 px apart. For example, k=15 sits at bx=8+1*36=44 and
  // by=60+36=96; odd k are on side 1 and mirrored, and the body comes from slot k%7.
  int k = 0;
  for (const TableRow& row : cells.Rows()) {
    const int c = static_cast<int>(cells.Int(row, "cell", 0, 511));
    const int face = static_cast<int>(cells.Int(row, "face", 0, 10));
    const int fdx = static_cast<int>(cells.Int(row, "face_dx", -128, 127));
    const int fdy = static_cast<int>(cells.Int(row, "face_dy", -128, 127));
    const int side = k % 2;
    const uint8_t mirror = side == 1 ? 1 : 0;
    const int bx = 8 + (k % 14) * 36;
    const int by = 60 + (k / 14) * 36;
    const qx::TALTexture& body =
        *chars.BodyFor[static_cast<size_t>(side)][static_cast<size_t>(k % 7)];
    const int layer = 500000 + k;
    // An item-sheet piece is drawn under each body at the body's own layer, offset 8 right and 28
    // down.
    drawer.DrawAt(shared.Item, 80, 136, 16, 8, bx + 8, by + 28, layer, 255, 0xFFFFFF, 0, 0, 0);
    // The body sheet is read with column (c%256)/16 and row c%16, each 32 px. For example, c=35
    // reads at x=64, y=96.
    drawer.DrawAt(body, ((c % 256) / 16) * 32, (c % 16) * 32, 32, 32, bx, by, layer, 255, 0xFFFFFF,
                  0, mirror, 0);
    // Only faces 1..10 other than 8 are drawn, so a face value of 0 draws none.
    if (face >= 1 && face <= 10 && face != 8) {
      // When mirrored, the face offset is reflected inside the 32 px cell. For example, fdx=4
      // places the 16 px face at bx+12 instead of bx+4.
      const int fx = mirror != 0 ? bx + 32 - 16 - fdx : bx + fdx;
      drawer.DrawAt(chars.MatchFaces[static_cast<size_t>(side)][static_cast<size_t>(k % 7)],
                    (face - 1) * 16, 0, 16, 10, fx, by + fdy, layer, 255, 0xFFFFFF, 0, mirror, 0);
    }
    ++k;
  }
  // Eight item cells along the bottom of the screen. Odd s are drawn 64 px lower in the sheet and
  // mirrored.
  for (int s = 0; s < 8; ++s) {
    drawer.Draw(shared.Item, (s % 4) * 16, (s / 4) * 16 + (s % 2) * 64, 16, 16, 40 + s * 20, 230,
                600000, 255, 0xFFFFFF, 0, s % 2, 0);
  }
  for (int m = 0; m < 4; ++m) {
    const int x = (m % 2) * 80 + 96;
    const int y = (m / 2) * 20 + 4;
    drawer.DrawAt(chars.AllFaces[0][static_cast<size_t>(m)], 0, 0, 16, 10, x, y, 1000, 255,
                  0xFFFFFF, 0, 0, 0);
    // The jaw is picked by appearance byte 3 modulo 16 and drawn just under the 10 px tall face.
    drawer.DrawAt(chars.Jaws[appearance(0, m)[3] % 16], 0, 0, 10, 3, x + 3, y + 10, 1000, 255,
                  0xFFFFFF, 0, 0, 0);
    drawer.DrawAt(shared.Item, 0, 128, 32, 6, x + 16, y + 8, 1000, 255, 0xFFFFFF, 0, 0, 0);
  }
  for (int v = 0; v < 5; ++v) {
    // The same Japanese line is drawn in all five font variants, converted to CP932 for the text
    // drawer.
    font.DrawText(300, 8 + 12 * v, 1000, platform::Utf8ToCp932("ないすしゅーと！ＡＢＣ１２３"),
                  static_cast<uint8_t>(v), false, 255, 0xFFFFFF);
  }
  // Flush comes before the pixel scan, so the scan sees the finished frame.
  drawer.Flush();

  const qx::TDDDDGenSurface& back = *display.BackBuffer();
  int key_pixels = 0;
  for (int y = 0; y < back.Height(); ++y) {
    for (int x = 0; x < back.Width(); ++x) {
      // Only the RGB part is compared with the key colour; the top byte is masked off.
      if ((back.GetPixel(x, y) & 0xFFFFFFu) == kKeyColour) {
        ++key_pixels;
      }
    }
  }
  EXPECT_EQ(key_pixels, 0);
  // SkippedBlits must also be zero, so a pass cannot come from draws that never happened.
  EXPECT_EQ(drawer.SkippedBlits(), 0u);
  // The court shows where nothing stands.
  EXPECT_NE(back.GetPixel(1000, 470) & 0xFFFFFFu, 0u);
}

// ---- body sheet ----

TEST(BodySheet, EveryCellIsDrawnDistinctAndHoldsTheBallAtItsHandPoint) {
  // In this sheet, cell c sits at x=(c/16)*32 and y=(c%16)*32. Each cell must have ink, and the
  // set of pixel vectors rejects any cell identical to an earlier one.
  const PackSources src = RepoSources();
  const TextTable cells = Table(src, "cells.txt");
  const TextTable poses = Table(src, "poses.txt");
  const Canvas sheet = DrawBodySheet(cells, poses);
  std::set<std::vector<uint32_t>> drawn;
  for (const TableRow& row : cells.Rows()) {
    const int c = static_cast<int>(cells.Int(row, "cell", 0, 511));
    const std::string& name = cells.Text(row, "name");
    const Canvas cell = Cut(sheet, (c / 16) * 32, (c % 16) * 32, 32, 32);
    ASSERT_TRUE(AnyInk(cell, 0, 0, 32, 32, kInkKey)) << name;
    EXPECT_TRUE(drawn.insert(cell.px).second) << name << " looks like an earlier cell";
    // A held ball sits in the hand: some body pixel within two of the point.
    const int hx = static_cast<int>(cells.Int(row, "hand_x", -128, 127));
    const int hy = static_cast<int>(cells.Int(row, "hand_y", -128, 127));
    // The 5×5 box spans hx-2..hx+2 and hy-2..hy+2 around the hand point.
    EXPECT_TRUE(AnyInk(cell, hx - 2, hy - 2, 5, 5, kInkKey)) << name;
    // The chin joins the face picture: body right under or beside the face.
    const int fx = static_cast<int>(cells.Int(row, "face_dx", -128, 127));
    const int fy = static_cast<int>(cells.Int(row, "face_dy", -128, 127));
    // The 16×10 face sits at (fx, fy). Body pixels are looked for in an 8×4 strip from its bottom
    // row down, or a 4×7 strip at its right edge.
    EXPECT_TRUE(AnyInk(cell, fx + 4, fy + 9, 8, 4, kInkKey) ||
                AnyInk(cell, fx + 14, fy + 2, 4, 7, kInkKey))
        << name;
    // Only the character's sixteen palette places are used.
    for (const uint32_t v : cell.px) {
      // Pixels are palette places, not colours, so every value must be below 16.
      ASSERT_LT(v, 16u) << name;
    }
  }
}

// The feet of each listed pose must have ink in the bottom two rows, y 30 and 31, of its cell.
TEST(BodySheet, StandingFeetReachTheGround) {
  const PackSources src = RepoSources();
  const TextTable cells = Table(src, "cells.txt");
  const Canvas sheet = DrawBodySheet(cells, Table(src, "poses.txt"));
  for (const char* name : {"stand_f", "stand_s", "walk_1", "crouch_s", "hold_f", "catch_s"}) {
    for (const TableRow& row : cells.Rows()) {
      if (cells.Text(row, "name") != name) {
        continue;
      }
      const int c = static_cast<int>(cells.Int(row, "cell", 0, 511));
      const Canvas cell = Cut(sheet, (c / 16) * 32, (c % 16) * 32, 32, 32);
      EXPECT_TRUE(AnyInk(cell, 0, 30, 32, 2, kInkKey)) << name;
    }
  }
}

struct PoseCase {
  const char* what;
  // Each case edits a fresh copy of the repository sources. Drawing must then throw a DataError
  // that names both the listed text and poses.txt.
  const char* line;      // appended to poses.txt, or "" to drop stand_f
  const char* expected;  // part of the error text
};

TEST(BodySheet, RefusesPosesItCannotFollow) {
  const PoseCase cases[] = {
      {"cell without pose", "", "no pose for cell \"stand_f\""},
      {"pose given twice", "stand_s s 0 8 19,30 15,30 18,23 16,23", "given twice"},
      {"unknown view", "extra_1 x 0 8 19,30 15,30 18,23 16,23", "view \"x\""},
      {"foot not a point", "extra_1 s 0 8 19;30 15,30 18,23 16,23", "near_foot"},
      {"foot cannot hold the ball", "extra_1 s 0 8 ball 15,30 18,23 16,23", "near_foot"},
      {"lean past lying", "extra_1 s 120 8 19,30 15,30 18,23 16,23", "lean"},
  };
  for (const PoseCase& k : cases) {
    PackSources src = RepoSources();
    if (std::string(k.line).empty()) {
      ASSERT_TRUE(testing::DeleteRow(src, "poses.txt", {"stand_f"}));
    } else {
      testing::AppendLine(src, "poses.txt", k.line);
    }
    try {
      DrawBodySheet(Table(src, "cells.txt"), Table(src, "poses.txt"));
      ADD_FAILURE() << k.what << ": accepted";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(k.expected), std::string::npos)
          << k.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("poses.txt"), std::string::npos) << k.what;
    }
  }
}

// ---- faces ----

TEST(Faces, EveryPoseOfEveryFaceIsDrawnAndFacesDiffer) {
  // Pose p of a face sits at x=(p-1)*16 in its strip. Pose 8, at 112, is only 8 wide, so columns
  // 120..127 must stay empty.
  std::set<std::vector<uint32_t>> looks;
  for (int face = 0; face < kFaceCount; ++face) {
    const Canvas strip = DrawFaceStrip(face);
    ASSERT_EQ(strip.w, 160);
    ASSERT_EQ(strip.h, 10);
    for (int pose : {1, 2, 3, 4, 5, 6, 7, 9, 10}) {
      EXPECT_TRUE(AnyInk(strip, (pose - 1) * 16, 0, 16, 10, kInkKey)) << face << " " << pose;
    }
    EXPECT_TRUE(AnyInk(strip, 112, 0, 8, 8, kInkKey)) << face;
    EXPECT_FALSE(AnyInk(strip, 120, 0, 8, 10, kInkKey)) << face;  // pose 8 is 8 wide
    // Pose 1 of every face goes into one set, and at least 100 distinct looks are required.
    looks.insert(Cut(strip, 0, 0, 16, 10).px);
  }
  // Expressions differ from the plain face, and the cast is not one face.
  const Canvas s = DrawFaceStrip(5);
  // These offsets are poses 6, 7 and 9 of face 5, each compared with pose 1.
  EXPECT_NE(Cut(s, 0, 0, 16, 10).px, Cut(s, 80, 0, 16, 10).px);   // happy
  EXPECT_NE(Cut(s, 0, 0, 16, 10).px, Cut(s, 96, 0, 16, 10).px);   // sad
  EXPECT_NE(Cut(s, 0, 0, 16, 10).px, Cut(s, 128, 0, 16, 10).px);  // effort
  EXPECT_GE(looks.size(), 100u);
}

// ---- colour rows ----

TEST(ColourRows, NoPlaceShowsTheKeyAndUniformsDiffer) {
  // Place 0 is skipped because it is the key itself.
  for (int r = 0; r < kPaletteRows; ++r) {
    for (int k = 1; k < 16; ++k) {
      EXPECT_NE(RowColour(r, k), kKeyColour) << r << " " << k;
    }
  }
  // The distance is the sum of absolute per-channel differences. For example, 0x102030 against
  // black gives 16+32+48=96.
  const auto distance = [](uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {16, 8, 0}) {
      d += std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255));
    }
    return d;
  };
  for (int a = 0; a < 24; ++a) {
    for (int b = a + 1; b < 24; ++b) {
      // Each pair of the 24 team rows must differ by at least 70 in team ink.
      EXPECT_GE(distance(RowColour(a, kInkTeam), RowColour(b, kInkTeam)), 70) << a << " " << b;
    }
  }
  const std::vector<uint8_t> pal = DrawPaletteArchive();
  EXPECT_TRUE(qx::QdaCheckDigest(pal, 8).ok());
  EXPECT_TRUE(qx::QdaCheckTag(pal, "PAL").ok());
}

// ---- the font ----

TEST(Font, CellsFollowTheTextDrawersNumbering) {
  // Glyph g sits at x=8*(g%21) and y=12*(g/21)+108*v for variant v. For example, g=22 is at x=8,
  // y=12 in variant 0.
  const Canvas font = DrawFont(kFontFile);
  ASSERT_EQ(font.w, 168);
  ASSERT_EQ(font.h, 540);
  EXPECT_EQ(font.At(0, 0), kKeyColour);  // the key is taken from the first pixel
  int mapped = 0;
  for (int g = 0; g < 189; ++g) {
    const std::string text = GlyphText(g);
    const int x = 8 * (g % 21);
    // A glyph with no text must stay entirely key colour in all five variants.
    if (text.empty()) {
      for (int v = 0; v < 5; ++v) {
        EXPECT_FALSE(AnyInk(font, x, 12 * (g / 21) + 108 * v, 8, 12, kKeyColour)) << g;
      }
      continue;
    }
    // The drawer turns the character back into this very cell.
    const qx::TGlyphs glyphs = qx::TFontDraw::TextToGlyphs(platform::Utf8ToCp932(text));
    ASSERT_EQ(glyphs.size(), 1u) << g;
    EXPECT_EQ(glyphs[0].Number, g) << g;
    ++mapped;
    for (int v = 0; v < 5; ++v) {
      EXPECT_TRUE(AnyInk(font, x, 12 * (g / 21) + 108 * v, 8, 12, kKeyColour)) << g << " " << v;
    }
  }
  // Cells with text must total 172.
  EXPECT_EQ(mapped, 10 + 27 + 26 + 26 + 83);
  // The variants are colours of one shape.
  EXPECT_NE(Cut(font, 8, 0, 8, 12).px, Cut(font, 8, 108, 8, 12).px);
}

// ---- item sheet ----

TEST(ItemSheet, EveryCellTheGameReadsHasAPicture) {
  using qx::sheet::Place;
  struct Named {
    const char* what;
    Place at;
  };
  // Each place is X, Y, W, H on the item sheet. Some are worked out from the sheet constants, such
  // as digit 9 sitting 72 px right of digit 0.
  const Named places[] = {
      {"ball", {0, 0, 16, 16}},
      {"ball, last spin step", {48, 16, 16, 16}},
      {"ball flash", {0, qx::sheet::kFlashDY, 16, 16}},
      {"special cell 1", {qx::sheet::kSpecialCellX, 0, 16, 32}},
      {"special cell 12", {qx::sheet::kSpecialCellX + 11 * 16, 0, 16, 32}},
      {"special cell 12 flash", {qx::sheet::kSpecialCellX + 11 * 16, qx::sheet::kFlashDY, 16, 32}},
      {"giant ball", {0, qx::sheet::kGiantBallY, 32, 32}},
      {"giant ball step 7", {224, qx::sheet::kGiantBallY + qx::sheet::kFlashDY, 32, 32}},
      {"life gauge", qx::sheet::kLifeGauge},
      {"cursor arrow", qx::sheet::kCursorArrow},
      {"digit 0", qx::sheet::kDigit0},
      {"digit 9", {qx::sheet::kDigit0.X + 72, qx::sheet::kDigit0.Y, 8, 8}},
      {"player shadow", qx::sheet::kPlayerShadow},
      {"ball shadow", qx::sheet::kBallShadow},
      {"dash-jump icon", qx::sheet::kDashJumpIcon},
      {"dash icon", qx::sheet::kDashIcon},
      {"place marker 1", qx::sheet::kPlaceMarker0},
      {"place marker 7", {qx::sheet::kPlaceMarker0.X + 48, 128, 8, 16}},
      {"menu cursor", qx::sheet::kMenuCursor},
      {"court diagram", qx::sheet::kCourtDiagram},
      {"computer marker", qx::sheet::kComputerMarker},
      {"player 4 marker", {qx::sheet::kPlayerMarker0.X + 24, 160, 8, 8}},
  };
  const Canvas item = DrawItemSheet();
  EXPECT_EQ(item.At(0, 0), kKeyColour);
  for (const Named& p : places) {
    EXPECT_TRUE(AnyInk(item, p.at.X, p.at.Y, p.at.W, p.at.H, kKeyColour)) << p.what;
  }
  // The gauge is cut from the left by life: every column carries colour.
  for (int x = 0; x < 64; ++x) {
    // Row 130 must hold colour in every column from 0 to 63.
    EXPECT_NE(item.At(x, 130), kKeyColour) << x;
  }
}

// Drawing all the art twice from the same inputs must give the same files, in the same order, with
// the same bytes.
TEST(ArtBuild, SameSourcesGiveTheSameFiles) {
  const PackSources src = RepoSources();
  const Rosters rosters = BuildRosters(Table(src, "teams.txt"), Table(src, "members.txt"));
  ArtInput in;
  in.rosters = &rosters;
  in.sources = &src;
  const ArtOutput a = DrawAllArt(in);
  const ArtOutput b = DrawAllArt(in);
  ASSERT_EQ(a.files.size(), b.files.size());
  for (size_t i = 0; i < a.files.size(); ++i) {
    EXPECT_EQ(a.files[i].path, b.files[i].path);
    EXPECT_EQ(a.files[i].bytes, b.files[i].bytes) << a.files[i].path;
  }
}

}  // namespace
}  // namespace qxdata
