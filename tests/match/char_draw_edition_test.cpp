// What the character, ball and effect drawers queue: blinking, markers, face
// halves behind and in front of the body, large bodies, missing bodies.
#include "match/char_draw.h"

#include <gtest/gtest.h>

#include "data/edition.h"
#include "graphics/al_texture.h"
#include "graphics/sprite_queue.h"
#include "match/support/match_fixture.h"

namespace qx {
namespace {

// One sprite call as the recording queue saw it; Centred is true for calls that came through Draw
// and false for those through DrawAt.
struct TQueued {
  const TALTexture* Tex;
  int SrcX, SrcY, W, H, X, Y, Layer;
  uint8_t Mirror;
  bool Centred;
};

// Sprite queue that keeps only Draw and DrawAt calls, in call order, so a test can read back what
// a drawer queued; every other call does nothing, and the unnamed arguments of the two kept calls
// are ignored.
class TRecordingQueue final : public TSpriteQueue {
 public:
  std::vector<TQueued> Items;
  void Draw(const TALTexture& t, int sx, int sy, int w, int h, int x, int y, int layer, uint8_t,
            int32_t, uint8_t, uint8_t mirror, uint8_t) override {
    // The texture is stored by address, so tests tell sheets apart by comparing it with the fake
    // texture members.
    Items.push_back({&t, sx, sy, w, h, x, y, layer, mirror, true});
  }
  void DrawAt(const TALTexture& t, int sx, int sy, int w, int h, int x, int y, int layer, uint8_t,
              int32_t, uint8_t, uint8_t mirror, uint8_t) override {
    Items.push_back({&t, sx, sy, w, h, x, y, layer, mirror, false});
  }
  void DrawBGAt(const TALTexture&, int, int, int, int, int, int, int, uint8_t, int32_t, uint8_t,
                uint8_t, uint8_t) override {}
  void SetScroll(int, int) override {}
  void DrawWhole(const TALTexture&, int, uint8_t, int32_t, uint8_t) override {}
  void DrawQuad(const TALTexture&, int, int, int, int, float, float, int, uint8_t, int32_t, uint8_t,
                uint8_t, bool, float, float, uint8_t) override {}
  void DrawQuadAt(const TALTexture&, int, int, int, int, float, float, int, uint8_t, int32_t,
                  uint8_t, uint8_t, bool, float, float, uint8_t) override {}
  void DrawColorRect(float, float, float, float, int, uint8_t, int32_t, uint8_t, bool) override {}
  void FillRect(const TDrawRect&) override {}
  int PixelScale() const override { return 1; }
};

// Texture source that returns its own members and ignores the ids passed in, so the texture
// pointer of a queued item shows which lookup produced it.
class TFakeTextures final : public TCharTextures {
 public:
  TALTexture Face, Body, Single, SingleF, ItemSheet;
  bool NoBody = false;
  const TALTexture* MatchFace(int32_t, int32_t) const override { return &Face; }
  // Setting NoBody makes the body lookup return null; the missing-body test relies on this.
  const TALTexture* BodyFor(int32_t, int32_t) const override { return NoBody ? nullptr : &Body; }
  const TALTexture* SingleBody() const override { return &Single; }
  const TALTexture* SingleFace() const override { return &SingleF; }
  const TALTexture* Item() const override { return &ItemSheet; }
};

// Match fixture with a character drawer and a ball drawer wired to the recording queue and fake
// textures, and one player of side 1 whose frame points at cell 5, which has face pose 2 and face
// offset (4, 3).
struct TDrawScene {
  TDrawScene()
      : F(1), Drawer(&Queue, &Tex, *F.Block, F.Env), BallDrawer(&Queue, &Tex, *F.Block, F.Env) {
    F.StartMatch();
    Frame.CellIndex = 5;
    Frame.DX = 0;
    Frame.DY = 0;
    TQXCellRec& c = F.Grp.Cells[5];
    // Resets cell 5 to defaults so the face fields set below are the only values that differ from
    // default.
    c = TQXCellRec{};
    c.FacePose = 2;
    c.FaceDX = 4;
    c.FaceDY = 3;
    c.FaceOrder = 0;
    P.Side = 1;
    P.Member = 0;
    P.FacingSign = 1;
    P.FacingX = fxRight;
    P.X = 10000;
    P.Y = 0;
    P.Z = 5000;
    P.Layer = 7;
    P.Frame = &Frame;
    // A blink of 0 leaves the marker visible; the marker test's "blink off" case sets 20 and
    // expects no marker.
    F.Scene.Settings.MarkerBlink = 0;
  }
  // Clears earlier records so the returned list holds only this draw's sprites; SetParams is
  // applied before Draw so the current P is used.
  const std::vector<TQueued>& DrawOnce() {
    Queue.Items.clear();
    Drawer.SetParams(P);
    Drawer.Draw();
    return Queue.Items;
  }
  test::TMatchFixture F;
  TRecordingQueue Queue;
  TFakeTextures Tex;
  TGenCharDraw Drawer;
  TGenQXDraw BallDrawer;
  TQXMotionFrame Frame{};
  TCharDrawParams P;
};

// A character counts as shown when anything at all is queued; with ball phase 2 a blink timer of 5
// or 24 hides it and 12 shows it, and a timer of -1, phase 1, demo mode or the menu flag always
// show it.
TEST(CharDrawTest, TargetBlinksOnlyInPlayOutsideTheDemo) {
  struct TCase {
    const char* Name;
    int32_t Blink;
    uint8_t Phase;
    bool Demo;
    uint8_t Menu;
    bool Shown;
  };
  const TCase cases[] = {
      {"first half of the cycle hidden", 5, 2, false, 0, false},
      {"second half shown", 12, 2, false, 0, true},
      {"next cycle hidden again", 24, 3, false, 0, false},
      {"never blinks", -1, 2, false, 0, true},
      {"countdown: always shown", 5, 1, false, 0, true},
      {"attract demo: always shown", 5, 2, true, 0, true},
      {"menu character: always shown", 5, 5, false, 1, true},
  };
  for (const TCase& c : cases) {
    // A fresh scene per case keeps one case's settings from reaching the next.
    TDrawScene s;
    s.P.BlinkTimer = c.Blink;
    s.P.MenuCharacter = c.Menu;
    s.F.Block->BallRec.Phase = c.Phase;
    s.F.Env.DemoMode = c.Demo;
    EXPECT_EQ(!s.DrawOnce().empty(), c.Shown) << c.Name;
  }
}

// The marker comes from the item sheet; its source column depends on the control setting, side and
// player number, its row is 160, it sits 12 right of and 10 above the body corner, and it is never
// mirrored.
TEST(CharDrawTest, MarkerOverTheControlledPlayer) {
  struct TCase {
    const char* Name;
    uint8_t Control;
    int32_t Side, Number, Blink;
    uint8_t Phase;
    int32_t WantSrcX;  // -1: no marker
  };
  const TCase cases[] = {
      {"CPU side", 1, 1, 0, 0, 2, 176},   {"human side, player 2", 1, 0, 2, 0, 2, 200},
      {"both human", 0, 1, 1, 0, 3, 192}, {"no player in that slot", 0, 0, 255, 0, 2, 176},
      {"blink off", 0, 0, 0, 20, 2, -1},  {"after the result", 0, 0, 0, 0, 4, -1},
      {"countdown", 0, 0, 0, 0, 1, -1},
  };
  for (const TCase& c : cases) {
    TDrawScene s;
    s.P.Controlled = 1;
    s.P.Side = c.Side;
    s.P.PlayerNumber = c.Number;
    s.F.Scene.Settings.Control = c.Control;
    s.F.Scene.Settings.MarkerBlink = c.Blink;
    s.F.Block->BallRec.Phase = c.Phase;
    const auto& items = s.DrawOnce();
    const TQueued* marker = nullptr;
    // Keeps the last item-sheet sprite found, so when several come from that sheet only the latest
    // one is checked.
    for (const TQueued& q : items) {
      if (q.Tex == &s.Tex.ItemSheet) {
        marker = &q;
      }
    }
    if (c.WantSrcX < 0) {
      EXPECT_EQ(marker, nullptr) << c.Name;
      continue;
    }
    ASSERT_NE(marker, nullptr) << c.Name;
    EXPECT_EQ(marker->SrcX, c.WantSrcX) << c.Name;
    EXPECT_EQ(marker->SrcY, 160) << c.Name;
    // Body at bx = 100 - 16 = 84, by = 208 - 50 = 158.
    EXPECT_EQ(marker->X, 84 + 12) << c.Name;
    EXPECT_EQ(marker->Y, 158 - 10) << c.Name;
    EXPECT_EQ(marker->Mirror, 0) << c.Name;
  }
}

// With FaceOrder 2 and facing left, three items are expected in this order: the mirrored left face
// half, the body, then the right face half.
TEST(CharDrawTest, MirroredLeftHalfBehindTheBodyAtTheRight) {
  TDrawScene s;
  s.F.Grp.Cells[5].FaceOrder = 2;
  s.P.FacingX = fxLeft;  // facing left: mirrored
  const auto& items = s.DrawOnce();
  ASSERT_EQ(items.size(), 3u);
  const int32_t bx = 84;
  // With bx 84 this gives 84 + 32 - 16 - 4 = 96, so the left half is expected at x 104 and the
  // right half at x 96.
  const int32_t fx = bx + 32 - 16 - 4;
  EXPECT_EQ(items[0].Tex, &s.Tex.Face);
  EXPECT_EQ(items[0].SrcX, 16);  // left half of pose 2
  EXPECT_EQ(items[0].W, 8);
  EXPECT_EQ(items[0].X, fx + 8);
  EXPECT_EQ(items[0].Mirror, 1);
  EXPECT_EQ(items[1].Tex, &s.Tex.Body);
  EXPECT_EQ(items[2].SrcX, 24);  // right half
  EXPECT_EQ(items[2].X, fx);
}

// Body size 3 makes the body 64 by 64, moved 16 left and 32 up to (68, 126); the face keeps its
// (4, 3) offset with the same shift, landing at (72, 129), and is queued after the body.
TEST(CharDrawTest, LargeBodyMovesWithItsFace) {
  TDrawScene s;
  s.F.Grp.Cells[5].BodySize = 3;
  const auto& items = s.DrawOnce();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Tex, &s.Tex.Body);
  EXPECT_EQ(items[0].W, 64);
  EXPECT_EQ(items[0].H, 64);
  EXPECT_EQ(items[0].X, 84 - 16);
  EXPECT_EQ(items[0].Y, 158 - 32);
  EXPECT_EQ(items[0].SrcX, 0);    // cell 5: column 0
  EXPECT_EQ(items[0].SrcY, 160);  // row 5
  EXPECT_EQ(items[1].Tex, &s.Tex.Face);
  EXPECT_EQ(items[1].X, 84 + 4 - 16);
  EXPECT_EQ(items[1].Y, 158 + 3 - 32);
}

TEST(CharDrawTest, EmptyBodyShowsFaceAndShadowOnly) {
  TDrawScene s;
  s.Tex.NoBody = true;
  s.F.Block->BallRec.Phase = 2;
  // Draws members 0 and 1 of team 0 with the body lookup returning null; no body may be queued,
  // seven shadows (item sheet column 80) are expected, and faces may number fewer than seven.
  DrawTeam(s.Drawer, *s.F.Objs, 0, {0, 1});
  size_t faces = 0;
  size_t shadows = 0;
  for (const TQueued& q : s.Queue.Items) {
    EXPECT_NE(q.Tex, &s.Tex.Body);
    faces += q.Tex == &s.Tex.Face;
    shadows += q.Tex == &s.Tex.ItemSheet && q.SrcX == 80;
  }
  EXPECT_EQ(shadows, 7u);
  EXPECT_LE(faces, 7u);
}

// Object record 3 uses frame (31, 0), here set to cell 5; with state 1 on side 1, member 2,
// sprites are queued and the last one takes that player's position draw order as its layer.
TEST(CharDrawTest, EffectsDrawOnlyRisingRealPlayers) {
  TDrawScene s;
  TQXObjRec& r = s.F.Block->ObjRecs[3];
  s.F.Grp.Frame(31, 0).CellIndex = 5;
  r.State = 1;
  r.Side = 1;
  r.Member = 2;
  DrawEffect(s.Drawer, *s.F.Block, s.F.Env, 3);
  EXPECT_FALSE(s.Queue.Items.empty());
  EXPECT_EQ(s.Queue.Items.back().Layer, s.F.Block->Positions[kPlayerPosIndex(1, 2)].DrawOrder());
  // Side values outside 0..1 must queue nothing.
  for (const int32_t side : {-1, 2, 1000}) {
    s.Queue.Items.clear();
    r.Side = side;
    DrawEffect(s.Drawer, *s.F.Block, s.F.Env, 3);
    EXPECT_TRUE(s.Queue.Items.empty()) << side;
  }
  s.Queue.Items.clear();
  // With state 0 record 3 draws nothing, and record 32 draws nothing in this scene either.
  r.Side = 0;
  r.State = 0;
  DrawEffect(s.Drawer, *s.F.Block, s.F.Env, 3);
  DrawEffect(s.Drawer, *s.F.Block, s.F.Env, 32);
  EXPECT_TRUE(s.Queue.Items.empty());
}

// A visible ball facing left queues a shadow (column 96) and then the ball at column 16, row 16, x
// 200, mirrored.
TEST(BallDrawTest, PicturesAndTheHiddenBall) {
  TDrawScene s;
  TQXBallRec& b = s.F.Block->BallRec;
  TZahyou& z = s.F.Block->PosAt(kBallPosIndex);
  z.X = 20000;
  z.Y = 1000;
  z.Z = 4000;
  z.FacingX = fxLeft;
  b.Hidden = 0;
  b.Cell = 0;
  b.Spin = 500;
  b.Special = -1;
  s.BallDrawer.DrawBall();
  ASSERT_EQ(s.Queue.Items.size(), 2u);
  EXPECT_EQ(s.Queue.Items[0].SrcX, 96);  // shadow
  EXPECT_EQ(s.Queue.Items[0].Y, 240 - 40 - 0);
  const TQueued& ball = s.Queue.Items[1];
  EXPECT_EQ(ball.SrcX, 16);
  EXPECT_EQ(ball.SrcY, 16);
  EXPECT_EQ(ball.X, 200);
  EXPECT_EQ(ball.Y, 232 - 10 - 40);
  EXPECT_EQ(ball.Mirror, 1);
  s.Queue.Items.clear();
  b.Special = 3;
  b.Frames = 5;
  b.Cell = 4;
  // With special 3 the sprite call alone queues one item at column 3 * 16 + 64 = 112, row 64, 32
  // pixels high.
  s.BallDrawer.DrawBallSprite(z.X, z.Y, b.Spin, z.Z);
  ASSERT_EQ(s.Queue.Items.size(), 1u);
  EXPECT_EQ(s.Queue.Items[0].SrcX, 3 * 16 + 64);
  EXPECT_EQ(s.Queue.Items[0].SrcY, 64);
  EXPECT_EQ(s.Queue.Items[0].H, 32);
  s.Queue.Items.clear();
  b.Hidden = 1;
  s.BallDrawer.DrawBall();
  // A hidden ball queues one item when DevDataMode is 1 and none otherwise.
  EXPECT_EQ(s.Queue.Items.size(), DevDataMode == 1 ? 1u : 0u);
}

}  // namespace
}  // namespace qx
