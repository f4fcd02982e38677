// The game's texture sets: colour rows and character palettes, palette reuse,
// shared match bodies, sheet geometry, bad indices and missing files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/glb_record.h"
#include "data/qd_arc.h"
#include "data/uniform_colour.h"
#include "graphics/all_tx.h"
#include "graphics/all_tx_char.h"
#include "graphics/alpha32_vek.h"
#include "graphics/bg_ctrl_vek.h"
#include "graphics/display.h"
#include "graphics/support/gfx_fixture.h"
#include "platform/paths.h"

namespace qx {
namespace {

// Colour c of palette file n: red n + 1, green c, blue 0x33.
uint32_t FileColour(int n, int c) {
  // Packs the colour as 0x00RRGGBB from the same triple PalFile writes. For example, n = 1 and c =
  // 18 give 0x00021233, which is what ColourRow should return for any place read from entry 18 of
  // qxpal1.pal.
  return (uint32_t(n + 1) << 16) | (uint32_t(c) << 8) | 0x33;
}

// 778 bytes are a 10-byte header, left zero, followed by 256 RGB triples (10 + 3 x 256). Entry c
// sits at offset 10 + 3c and holds (n + 1, c, 0x33), so every colour tells which file and which
// entry it came from.
std::vector<uint8_t> PalFile(int n) {
  std::vector<uint8_t> b(778, 0);
  for (int c = 0; c < 256; ++c) {
    b[10 + 3 * c] = static_cast<uint8_t>(n + 1);
    b[11 + 3 * c] = static_cast<uint8_t>(c);
    b[12 + 3 * c] = 0x33;
  }
  return b;
}

// Member i gets names[i] and contents[i], so contents must hold at least as many entries as names.
// The tag is the only argument the tests vary, and the damaged-archive test flips a byte of the
// returned bytes.
std::vector<uint8_t> Archive(std::string_view tag, const std::vector<std::string>& names,
                             const std::vector<std::vector<uint8_t>>& contents) {
  std::vector<QdaMember> members;
  for (size_t i = 0; i < names.size(); ++i)
    members.push_back({names[i], contents[i]});
  return QdaWriteArchive(tag, 1, 0, 0, true, members).bytes;
}

// An 8-bit sheet whose pixel (x, y) has index (y / 10) % 16, so each 10-pixel
// strip shows one palette entry.
std::vector<uint8_t> Sheet(int w, int h) {
  // All 16 entries share one grey, so whatever distinct colours the drawing tests read back must
  // come from the palette the texture set assigns.
  return platform::EncodePng(test::Paletted(w, h, std::vector<uint32_t>(16, 0x00777777),
                                            [](int, int y) { return uint8_t((y / 10) % 16); }));
}

// Each test builds its own TALLtxChar after SetUp, so the archives written here are the ones it
// reads.
class TextureSetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // qxpal0.pal feeds colour rows 0 to 15 and qxpal1.pal feeds rows 16 to 31, as
    // ColourRowsFollowTheirPaletteFiles checks.
    folder_.Write("data\\pal.nk2",
                  Archive("PAL", {"qxpal0.pal", "qxpal1.pal"}, {PalFile(0), PalFile(1)}));
    // The face sheets present are 00 and 02 only, which FaceStripAndCellGeometry relies on for its
    // missing-sheet case with face 250.
    folder_.Write("data\\char.nk2", Archive("CHAR",
                                            {"qxbody.png", "qxface00.png", "qxface02.png",
                                             "qxallface.png", "qxallbody.png", "qxjaw.png"},
                                            {Sheet(64, 64), Sheet(160, 120), Sheet(160, 120),
                                             Sheet(256, 160), Sheet(64, 64), Sheet(32, 32)}));
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a window or
    // a drawer.
    ASSERT_TRUE(display_.ChangeToWindow(512, 240));
    drawer_ = std::make_unique<TAlpha32VEK>(&display_, &glb_, 1, 10000);
  }

  // Holds the program folder the archives are written into; platform::DataPath resolves paths
  // inside it.
  test::TempProgramFolder folder_;
  // Receives the last load error, which the tests read through ErrMsg.
  TGlobal glb_;
  // Its back buffer is where drawn pixels are read back after Flush.
  TDDDD display_;
  std::unique_ptr<TAlpha32VEK> drawer_;
};

// Row r reads file r / 16 from entry base = 16 * (r % 16). Place 0 takes entry 0 of the file
// rather than entry base, place 1 is the same constant for every row, and place 8 is zero. Places
// 2 to 7 read base + place, and places 9 to 16 read one entry lower. For r = 31: n = 1 and base =
// 240, so place 9 is FileColour(1, 248) and place 16 is FileColour(1, 255).
TEST_F(TextureSetsTest, ColourRowsFollowTheirPaletteFiles) {
  TALLtxChar set(*drawer_, glb_, nullptr);
  EXPECT_EQ(glb_.ErrMsg(), "");
  // The first and last row of each file, plus a row in the middle of file 0.
  for (int r : {0, 5, 15, 16, 31}) {
    const int n = r / 16, base = 16 * (r % 16);
    EXPECT_EQ(set.ColourRow(r, 0), FileColour(n, 0)) << r;
    EXPECT_EQ(set.ColourRow(r, 1), 0x00313042u) << r;
    EXPECT_EQ(set.ColourRow(r, 2), FileColour(n, base + 2)) << r;
    EXPECT_EQ(set.ColourRow(r, 7), FileColour(n, base + 7)) << r;
    EXPECT_EQ(set.ColourRow(r, 8), 0u) << r;
    EXPECT_EQ(set.ColourRow(r, 9), FileColour(n, base + 8)) << r;
    EXPECT_EQ(set.ColourRow(r, 16), FileColour(n, base + 15)) << r;
  }
}

// The arguments are rows A to F. Places 0 and 1 come from A, 2 from B and 7 from C at the same
// place. Places 8 and 10 come from D at row places 9 and 11, places 11 and 12 from E at 13 and 14,
// and places 13 and 15 from F at 14 and 16.
TEST_F(TextureSetsTest, CharacterPaletteTakesEachRangeFromItsRowAndClampsSelectors) {
  TALLtxChar set(*drawer_, glb_, nullptr);
  const TPalRecord p = set.BuildCharPalette(1, 2, 3, 4, 5, 200);
  EXPECT_EQ(p.Colours[0], set.ColourRow(1, 0));
  EXPECT_EQ(p.Colours[1], set.ColourRow(1, 1));
  EXPECT_EQ(p.Colours[2], set.ColourRow(2, 2));
  EXPECT_EQ(p.Colours[7], set.ColourRow(3, 7));
  EXPECT_EQ(p.Colours[8], set.ColourRow(4, 9));
  EXPECT_EQ(p.Colours[10], set.ColourRow(4, 11));
  EXPECT_EQ(p.Colours[11], set.ColourRow(5, 12));
  EXPECT_EQ(p.Colours[12], set.ColourRow(5, 13));
  EXPECT_EQ(p.Colours[13], set.ColourRow(31, 14));  // 200 is no row: clamped
  EXPECT_EQ(p.Colours[15], set.ColourRow(31, 16));
  // Place 16 of the built palette is left zero.
  EXPECT_EQ(p.Colours[16], 0u);
}

// Palette ids count up from 0: the small palettes take the lowest ids up to 43, and the first jaw
// palette then gets 44.
TEST_F(TextureSetsTest, SmallPalettesComeFirstAndSelectorsFindTheirPaletteAgain) {
  TALLtxChar set(*drawer_, glb_, nullptr);
  EXPECT_EQ(set.SmallPalettes[0][0], 0);
  EXPECT_EQ(set.SmallPalettes[3][10], 43);
  const TPalRecord* small = drawer_->Palettes().Find(set.SmallPalettes[1][2]);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->Colours[0], 0x00A0A0A0u);
  EXPECT_EQ(small->Colours[2], 0x00A70000u);
  EXPECT_EQ(small->Colours[4], 0x00DB2B00u);
  set.LoadJaws();
  EXPECT_EQ(set.JawPalettes[0], 44);
  // Counted after the first LoadJaws, so the jaw palettes are already included.
  const int32_t count = drawer_->Palettes().Count();
  // Every attract demo assigns the textures again: the palette list must not grow.
  for (int demo = 0; demo < 3; ++demo) {
    set.LoadJaws();
    set.LoadAllFace(0, 0, 3, 0, 1, 2, 3, 4, 0);
    set.LoadAllFace(1, 0, 3, 0, 1, 2, 3, 4, 0);
  }
  // Members 0 and 1 use identical rows, so the three rounds create exactly one new member palette.
  // The two members then share it.
  EXPECT_EQ(drawer_->Palettes().Count(), count + 1);
  EXPECT_EQ(set.MemberPalettes[0][0], set.MemberPalettes[1][0]);
}

// The sheet's strip k is palette entry k, so each sampled strip shows which row fed that place.
TEST_F(TextureSetsTest, ABodySheetIsDrawnInItsCharacterPalette) {
  TALLtxChar set(*drawer_, glb_, nullptr);
  // Rows A..F = 1, 2, 3, 4, 5, 6; the sheet's strips are palette entries 0..6.
  set.LoadSingleChar(0, 0, 0, 0, 1, 2, 3, 4, 5, 6);
  ASSERT_TRUE(set.SingleBody.HasSurface());
  // A colour no palette row produces, so the keyed strip can be told apart.
  display_.BackBuffer()->Fill({0, 0, 512, 240}, 0x00ABABAB);
  drawer_->DrawAt(set.SingleBody, 0, 0, 64, 64, 0, 0, 1, 255, 0, 0, 0, 0);
  // DrawAt only queues; the back buffer changes at Flush.
  drawer_->Flush();
  // x = 30 and y = entry * 10 + 2 fall inside the strip for that entry.
  auto strip = [&](int entry) { return display_.BackBuffer()->GetPixel(30, entry * 10 + 2); };
  EXPECT_EQ(strip(0), 0x00ABABABu);  // entry 0 has alpha 0 first: the key
  EXPECT_EQ(strip(1), set.ColourRow(1, 1));
  EXPECT_EQ(strip(2), set.ColourRow(2, 2));
  for (int entry = 3; entry <= 6; ++entry)
    EXPECT_EQ(strip(entry), set.ColourRow(3, entry)) << entry;
}

// CharPalette returns the same id for the same rows until the colour rows are read again.
TEST_F(TextureSetsTest, ReadingTheColourRowsAgainRebuildsTheirPalettes) {
  TALLtxChar set(*drawer_, glb_, nullptr);
  const int32_t before = set.CharPalette(0, 1, 2, 3, 4, 5);
  EXPECT_EQ(set.CharPalette(0, 1, 2, 3, 4, 5), before);
  folder_.Write("data\\pal.nk2",
                Archive("PAL", {"qxpal0.pal", "qxpal1.pal"}, {PalFile(7), PalFile(8)}));
  // The new palettes come from the rewritten archive.
  set.LoadTeamPalettes();
  const int32_t after = set.CharPalette(0, 1, 2, 3, 4, 5);
  EXPECT_NE(after, before);
  ASSERT_NE(drawer_->Palettes().Find(after), nullptr);
  // Row 1 lies in file 0, now PalFile(7), at base 16, so place 2 reads entry 18.
  EXPECT_EQ(drawer_->Palettes().Find(after)->Colours[2], FileColour(7, 16 + 2));
}

// Members 0 and 1 get the same rows (B 2, C 3, D 4). Member 2 differs only in C (9), both in
// LoadAllFace and in its appearance bytes.
TEST_F(TextureSetsTest, MembersWithTheSameRowsShareOneBodyOnTheirSide) {
  TALLtxChar set(*drawer_, glb_, nullptr);
  // Appearance bytes: B = byte 5, C = byte 3, D = byte 4.
  const uint8_t same[8] = {0, 0, 0, 3, 4, 2, 0, 0};
  const uint8_t other[8] = {0, 0, 0, 9, 4, 2, 0, 0};
  set.LoadAllFace(0, 0, 1, 0, 2, 3, 4, 0, 0);
  set.LoadAllFace(0, 1, 1, 0, 2, 3, 4, 0, 0);
  set.LoadAllFace(0, 2, 1, 0, 2, 9, 4, 0, 0);
  // Clears the record of which body slots are loaded, so only members loaded after this call can
  // share.
  set.ResetBodySlots();
  set.LoadMatchMember(0, 0, 1, 0, 0, same);
  set.LoadMatchMember(0, 1, 1, 0, 1, same);
  set.LoadMatchMember(0, 2, 1, 0, 2, other);
  EXPECT_EQ(set.BodyFor[0][0], &set.MatchBodies[0][0]);
  EXPECT_EQ(set.BodyFor[0][1], &set.MatchBodies[0][0]);
  EXPECT_EQ(set.BodyFor[0][2], &set.MatchBodies[0][2]);
  EXPECT_TRUE(set.MatchBodies[0][0].HasSurface());
  // Member 1 points at member 0's body, and its own body slot is never loaded; its face is still
  // loaded on its own.
  EXPECT_FALSE(set.MatchBodies[0][1].HasSurface());
  EXPECT_TRUE(set.MatchFaces[0][1].HasSurface());
  // The other side has its own bodies.
  set.LoadMatchMember(1, 0, 1, 0, 1, same);
  // Same rows, but side 1 does not look at side 0's bodies: it loads its own slot, the one
  // matching the fifth argument (1).
  EXPECT_EQ(set.BodyFor[1][0], &set.MatchBodies[1][1]);
  // After a reset nothing is reused.
  set.ResetBodySlots();
  set.LoadMatchMember(0, 1, 1, 0, 1, same);
  EXPECT_EQ(set.BodyFor[0][1], &set.MatchBodies[0][1]);
  EXPECT_TRUE(set.MatchBodies[0][1].HasSurface());
}

// A roster character handed over as the match data does: its rows land where
// the body reuse test looks for them, and its face cell comes from byte 128.
TEST_F(TextureSetsTest, RosterFacesTakeTheirRowsAsTheSingleCharacterDoes) {
  // The asserts show the fifth argument ending in D, the sixth in C and the seventh in B. The
  // fourth argument (6) is E and the eighth is F.
  TALLtxChar set(*drawer_, glb_, nullptr);
  // Appearance bytes from byte 128: face 37, then rows 1, 2, 3 at bytes 3, 4, 5.
  const uint8_t appearance[6] = {37, 0, 0, 11, 12, 13};
  set.LoadRosterFace(2, 4, 0, 6, appearance[4], appearance[3], appearance[5], 0, appearance[0]);
  EXPECT_EQ(set.MemberRows[2][4].B, 13);
  EXPECT_EQ(set.MemberRows[2][4].C, 11);
  EXPECT_EQ(set.MemberRows[2][4].D, 12);
  EXPECT_EQ(set.AllFaces[2][4].LoadState.Rect, (TDrawRect{32, 50, 48, 60}));
  const TPalRecord* p = drawer_->Palettes().Find(set.MemberPalettes[2][4]);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Colours[2], set.ColourRow(13, 2));   // B
  EXPECT_EQ(p->Colours[3], set.ColourRow(11, 3));   // C
  EXPECT_EQ(p->Colours[8], set.ColourRow(12, 9));   // D
  EXPECT_EQ(p->Colours[11], set.ColourRow(6, 12));  // E, the row set
  EXPECT_EQ(p->Colours[13], set.ColourRow(0, 14));  // F = 0
  // The match body of that character is found again for a second member with the same rows.
  set.LoadRosterFace(2, 5, 0, 6, appearance[4], appearance[3], appearance[5], 0, appearance[0]);
  set.ResetBodySlots();
  set.LoadMatchMember(1, 0, 37, 2, 4, appearance);
  set.LoadMatchMember(1, 1, 37, 2, 5, appearance);
  // Match slot 1 reuses the body slot of roster member 4, the first loaded with these rows.
  EXPECT_EQ(set.BodyFor[1][1], &set.MatchBodies[1][4]);
}

// A team that meets itself: side 1 wears the spare uniform farthest from the team's own,
// in body and face, and every other colour of its members stays theirs.
TEST_F(TextureSetsTest, ASideMeetingItsOwnTeamWearsTheFarthestSpareUniform) {
  TALLtxChar set(*drawer_, glb_, nullptr);
  const uint8_t appearance[6] = {1, 0, 0, 11, 12, 13};  // face 1, rows 11, 12, 13
  constexpr int32_t kRowSet = 6;
  set.LoadRosterFace(2, 4, 0, kRowSet, appearance[4], appearance[3], appearance[5], 0, 1);
  // The loop below checks that no spare row's uniform colour lies farther from the home colour
  // than the chosen row's.
  const int32_t away = set.AwayRow(kRowSet);
  ASSERT_GE(away, kFirstSpareRow);
  ASSERT_LT(away, kColourRows);
  const uint32_t home = set.ColourRow(kRowSet, kUniformPlace);
  for (int32_t row = kFirstSpareRow; row < kColourRows; ++row) {
    EXPECT_LE(UniformDistanceSq256(home, set.ColourRow(row, kUniformPlace)),
              UniformDistanceSq256(home, set.ColourRow(away, kUniformPlace)));
  }
  set.ResetBodySlots();
  set.LoadMatchMember(0, 0, 1, 2, 4, appearance);
  // The trailing true asks for the spare uniform on side 1 only; side 0 keeps its own.
  set.LoadMatchMember(1, 0, 1, 2, 4, appearance, true);
  const TPalRecord* own = drawer_->Palettes().Find(set.BodyFor[0][0]->LoadState.Palette);
  const TPalRecord* kit = drawer_->Palettes().Find(set.BodyFor[1][0]->LoadState.Palette);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(kit, nullptr);
  // The face uses the body's palette, so face and body show the same uniform.
  EXPECT_EQ(set.MatchFaces[1][0].LoadState.Palette, set.BodyFor[1][0]->LoadState.Palette);
  EXPECT_EQ(own->Colours[11], home);
  EXPECT_EQ(kit->Colours[11], set.ColourRow(away, kUniformPlace));
  EXPECT_NE(kit->Colours[11], own->Colours[11]);
  // These places come from rows A to D and F, which the spare uniform leaves alone.
  for (const int place : {0, 1, 2, 3, 8, 13}) {
    EXPECT_EQ(kit->Colours[place], own->Colours[place]) << place;
  }
}

// Each call breaks one limit: side 2, slot 7, fourth argument 24, fifth argument 255, and a 4-byte
// appearance too short for bytes 3 to 5. Then LoadAllFace gets side -1 and member 7, and
// LoadAllBody gets 24. Nothing reaches the drawer's list, and no body pointer is set.
TEST_F(TextureSetsTest, OutOfRangeIndicesLoadNothing) {
  TALLtxChar set(*drawer_, glb_, nullptr);
  const uint8_t rows[8] = {0, 0, 0, 3, 4, 2, 0, 0};
  const int32_t listed = drawer_->ListCount();
  set.LoadMatchMember(2, 0, 1, 0, 0, rows);
  set.LoadMatchMember(0, 7, 1, 0, 0, rows);
  set.LoadMatchMember(0, 0, 1, 24, 0, rows);
  set.LoadMatchMember(0, 0, 1, 0, 255, rows);
  set.LoadMatchMember(0, 0, 1, 0, 0, std::span<const uint8_t>(rows, 4));
  set.LoadAllFace(-1, 0, 1, 0, 0, 0, 0, 0, 0);
  set.LoadAllFace(0, 7, 1, 0, 0, 0, 0, 0, 0);
  set.LoadAllBody(24);
  EXPECT_EQ(drawer_->ListCount(), listed);
  for (const auto& side : set.BodyFor)
    for (const TALTexture* t : side)
      EXPECT_EQ(t, nullptr);
}

// Face 25 maps to qxface02.png and to the 10-pixel strip at y 10. The texture's image is that 160
// x 10 strip, not the whole 160 x 120 sheet.
TEST_F(TextureSetsTest, FaceStripAndCellGeometry) {
  TALLtxChar set(*drawer_, glb_, nullptr);
  set.LoadSingleChar(0, 0, 0, 25, 0, 1, 2, 3, 4, 0);
  ASSERT_TRUE(set.SingleFace.HasSurface());
  EXPECT_EQ(set.SingleFace.LoadState.Member, "qxface02.png");
  EXPECT_EQ(set.SingleFace.LoadState.Rect, (TDrawRect{0, 10, 160, 20}));
  EXPECT_EQ(set.SingleFace.ImageWidth, 160);
  EXPECT_EQ(set.SingleFace.ImageHeight, 10);
  // Strip 1 of the sheet is palette entry 1: row A's colour 1, keyed by entry 0.
  display_.BackBuffer()->Fill({0, 0, 512, 240}, 0);
  drawer_->DrawAt(set.SingleFace, 0, 0, 160, 10, 0, 0, 1, 255, 0, 0, 0, 0);
  drawer_->Flush();
  EXPECT_EQ(display_.BackBuffer()->GetPixel(5, 5), set.ColourRow(0, 1));
  set.LoadAllFace(0, 0, 37, 0, 1, 2, 3, 4, 0);
  EXPECT_EQ(set.AllFaces[0][0].LoadState.Rect, (TDrawRect{32, 50, 48, 60}));
  EXPECT_TRUE(set.AllFaces[0][0].HasSurface());
  // A face number whose sheet the archive lacks fails quietly.
  set.LoadSingleChar(0, 0, 0, 250, 0, 1, 2, 3, 4, 0);
  EXPECT_FALSE(set.SingleFace.HasSurface());
}

// Each construction overwrites ErrMsg with that load's result. A missing file, a changed last byte
// and the tag PAK instead of PAL all leave the colour rows zero.
TEST_F(TextureSetsTest, MissingOrRefusedPaletteArchiveLeavesBlackRows) {
  std::filesystem::remove(platform::DataPath("data\\pal.nk2"));
  TALLtxChar missing(*drawer_, glb_, nullptr);
  EXPECT_EQ(glb_.ErrMsg(), "File Not Found : pal.nk2");
  EXPECT_EQ(missing.ColourRow(3, 2), 0u);
  std::vector<uint8_t> damaged = Archive("PAL", {"qxpal0.pal"}, {PalFile(0)});
  // Flips the low bit of the last byte, which is enough for the archive to be refused.
  damaged.back() ^= 1;
  folder_.Write("data\\pal.nk2", damaged);
  TALLtxChar refused(*drawer_, glb_, nullptr);
  EXPECT_EQ(glb_.ErrMsg(), "File Ver Err : pal.nk2");
  folder_.Write("data\\pal.nk2", Archive("PAK", {"qxpal0.pal"}, {PalFile(0)}));
  TALLtxChar wrong_tag(*drawer_, glb_, nullptr);
  EXPECT_EQ(glb_.ErrMsg(), "File Ver Err : pal.nk2");
  EXPECT_EQ(wrong_tag.ColourRow(3, 2), 0u);
}

TEST_F(TextureSetsTest, SharedSetReportsFailedLoadsAndTheCourtIsDrawnBehind) {
  const auto png =
      platform::EncodePng(test::TrueColour(512, 200, 24, [](int, int) { return 0x00204060u; }));
  {
    // The bitmaps do not exist yet, so TAllTx reports a library error.
    TAllTx partial(*drawer_, glb_);
    EXPECT_EQ(glb_.ErrMsg(), "ALib Err : TAllTx");
  }
  for (const char* name : {"data\\bmp\\qxitem.png", "data\\bmp\\qxope.png", "data\\bmp\\qxop.png",
                           "data\\bmp\\qxbg0.png", "data\\bmp\\qxbg1.png", "data\\bmp\\qxbg2.png",
                           "data\\bmp\\qxcourt3.png"}) {
    folder_.Write(name, png);
  }
  // Cleared so that only the next construction can set an error.
  glb_.SetError("");
  {
    TAllTx again(*drawer_, glb_);  // the same manager: its earlier failures are not this set's
    EXPECT_EQ(glb_.ErrMsg(), "");
  }
  // A new drawer, so the checks below see only this set's queue.
  TAlpha32VEK fresh(&display_, &glb_, 1, 10000);
  TAllTx set(fresh, glb_);
  EXPECT_EQ(glb_.ErrMsg(), "");
  EXPECT_TRUE(set.Item.HasMirror);
  // Loads qxcourt3.png, one of the files written above.
  ASSERT_TRUE(set.LoadCourt(3));
  TBGCtrlVEK bg(fresh, set);
  display_.BackColor = 0x00ABCDEF;
  display_.BackBuffer()->Fill({0, 0, 512, 240}, 0);
  // Draw only queues, so both sampled pixels stay at the fill of 0 until the flush.
  bg.Draw();
  // The strip's fill and the court are both part of the frame: drawn at the flush, fill first.
  EXPECT_EQ(display_.BackBuffer()->GetPixel(10, 220), 0u);
  EXPECT_EQ(display_.BackBuffer()->GetPixel(10, 10), 0u);
  // One queued entry; its sort key over the capacity gives the layer 90 checked next.
  ASSERT_EQ(fresh.Count(), 1);
  EXPECT_EQ(fresh.Entry(0).SortKey / fresh.Capacity(), 90);
  fresh.Flush();
  // Below the 200-pixel court the strip shows BackColor; at y 10 the court's colour is on top.
  EXPECT_EQ(display_.BackBuffer()->GetPixel(10, 220), 0x00ABCDEFu);
  EXPECT_EQ(display_.BackBuffer()->GetPixel(10, 10), 0x00204060u);
}

}  // namespace
}  // namespace qx
