/*
 * Queues match characters, their shadows and the ball as sprites. TGenCharDraw holds one parameter
 * set: SetParams stores it and Draw consumes it once, building a body image and a face strip in an
 * order the cell record picks, plus a marker over a controlled player. TGenQXDraw draws the ball
 * and its shadow from the shared object block. DrawTeam and DrawEffect fill parameter sets from
 * positions and effect records, then call the drawer.
 */
#include "match/char_draw.h"

#include "data/edition.h"
#include "data/grp_data.h"
#include "data/scene_data.h"
#include "graphics/sprite_queue.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/match_env.h"

namespace qx {

namespace {

// Skips a null renderer or texture and an empty size; QueueCentred goes through Draw instead and
// has no size check.
void Queue(TSpriteQueue* r, const TALTexture* t, int sx, int sy, int w, int h, int x, int y,
           int layer, uint8_t mirror) {
  if (r != nullptr && t != nullptr && w > 0 && h > 0) {
    r->DrawAt(*t, sx, sy, w, h, x, y, layer, 255, kWhite, 0, mirror, 0);
  }
}

void QueueCentred(TSpriteQueue* r, const TALTexture* t, int sx, int sy, int w, int h, int x, int y,
                  int layer, uint8_t mirror) {
  if (r != nullptr && t != nullptr) {
    r->Draw(*t, sx, sy, w, h, x, y, layer, 255, kWhite, 0, mirror, 0);
  }
}

uint8_t MatchPhase(const TAllObTx& b) {
  return b.BallRec.Phase;
}

}  // namespace

// E.g. player 2 of a human side gives 200; any other case gives 176.
int32_t MarkerSourceX(int32_t player_number, bool human_side) {
  // A side without a player (255 online) has no marker image of its own.
  if (!human_side || player_number < 0 || player_number > 3) {
    return 176;
  }
  return 184 + 8 * player_number;
}

TGenCharDraw::TGenCharDraw(TSpriteQueue* renderer, const TCharTextures* textures,
                           const TAllObTx& block, const TMatchEnv& env)
    : renderer_(renderer), textures_(textures), block_(block), env_(env) {}

void TGenCharDraw::SetParams(const TCharDrawParams& params) {
  params_ = params;
  pending_ = true;
}

void TGenCharDraw::Draw() {
  if (!pending_) {
    return;
  }
  // Cleared before the null checks, so each stored set is drawn at most once even when it cannot
  // be drawn.
  pending_ = false;
  const TCharDrawParams& p = params_;
  if (p.Frame == nullptr || env_.GrpData == nullptr) {
    return;
  }
  const uint8_t phase = MatchPhase(block_);
  bool show = true;
  bool marker = false;
  if (phase == mpPlay || phase == mpResult || phase == mpDemoEnd) {
    // The figure is hidden on 12 of every 24 timer ticks, e.g. timer 30 gives 6 and is hidden; -1,
    // demo mode and the menu walker never hide it.
    if (p.BlinkTimer != -1 && !env_.DemoMode && p.MenuCharacter == 0 && p.BlinkTimer % 24 < 12) {
      show = false;
    }
    marker = p.Controlled != 0;
  }
  const TQXMotionFrame& f = *p.Frame;
  // Bit 0 is set when facing left differs from the frame's x flip, bit 1 for a y flip, so m ranges
  // over 0..3.
  uint8_t m = ((p.FacingX == fxLeft) != (f.FlipX != 0)) ? 1 : 0;
  if (f.FlipY != 0) {
    m = static_cast<uint8_t>(m + 2);
  }
  const bool mirrored = m == 1 || m == 3;
  const uint32_t c = f.CellIndex;
  const TQXCellRec& cell = env_.GrpData->Cell(c);
  // Pixels from 1/100 units, with the offsets following the facing and 16 taken off for a 32-wide
  // cell: X 12000, offsets 3, sign -1 gives 120 - 3 - 16 = 101.
  const int32_t bx = p.X / 100 + (f.DX + cell.BodyDX) * p.FacingSign - 16;
  int32_t by = 208 - p.Y / 100 - p.Z / 100 + cell.BodyDY;
  int32_t w = 32;
  int32_t h = 32;
  int32_t ox = 0;
  int32_t oy = 0;
  // BodySize bit 0 makes the body 64 tall, raised by 32; bit 1 makes it 64 wide, shifted left by
  // 16.
  if (cell.BodySize == 1 || cell.BodySize == 3) {
    h = 64;
    oy = -32;
  }
  if (cell.BodySize == 2 || cell.BodySize == 3) {
    w = 64;
    ox = -16;
  }
  int32_t fw = 0;
  int32_t fh = 0;
  int32_t fsx = 0;
  const uint8_t pose = cell.FacePose;
  // Poses 1..7, 9 and 10 take a 16x10 face at (pose-1)*16, e.g. pose 9 at 128. Pose 8 takes an 8x8
  // at 112; any other pose has no face.
  if ((pose >= 1 && pose <= 7) || pose == 9 || pose == 10) {
    fw = 16;
    fh = 10;
    fsx = (pose - 1) * 16;
  } else if (pose == 8) {
    fw = 8;
    fh = 8;
    fsx = 112;
  }
  const int32_t fx = mirrored ? bx + 32 - fw - cell.FaceDX : bx + cell.FaceDX;
  int32_t fy = 0;
  if (m == 2 || m == 3) {
    by -= f.DY;
    fy = by + 32 - fh - cell.FaceDY;
  } else {
    by += f.DY;
    fy = by + cell.FaceDY;
  }
  if (show) {
    const bool menu = p.MenuCharacter != 0;
    const TALTexture* face = nullptr;
    const TALTexture* body = nullptr;
    if (textures_ != nullptr) {
      face = menu ? textures_->SingleFace() : textures_->MatchFace(p.Side, p.Member);
      body = menu ? textures_->SingleBody() : textures_->BodyFor(p.Side, p.Member);
    }
    // When mirrored, the source's left half lands on the right of the face.
    const int32_t half = fw / 2;
    const int32_t left_at = (mirrored ? fx + half : fx) + ox;
    const int32_t right_at = (mirrored ? fx : fx + half) + ox;
    auto whole = [&] { Queue(renderer_, face, fsx, 0, fw, fh, fx + ox, fy + oy, p.Layer, m); };
    auto left = [&] { Queue(renderer_, face, fsx, 0, half, fh, left_at, fy + oy, p.Layer, m); };
    auto right = [&] {
      Queue(renderer_, face, fsx + half, 0, half, fh, right_at, fy + oy, p.Layer, m);
    };
    const bool has_face = fw > 0;
    const uint8_t order = cell.FaceOrder;
    // FaceOrder 1 queues the whole face before the body and 0 after it; 2 and 3 split it, one half
    // before and the other after. Other values draw no face.
    if (has_face) {
      if (order == 1) {
        whole();
      } else if (order == 2) {
        left();
      } else if (order == 3) {
        right();
      }
    }
    if (body != nullptr) {
      // The body cell is c%256/16 columns and c%16 rows of 32 pixels: c 37 gives sx 64, sy 160.
      const int32_t sx = static_cast<int32_t>((c % 256) / 16) * 32;
      const int32_t sy = static_cast<int32_t>(c % 16) * 32;
      Queue(renderer_, body, sx, sy, w, h, bx + ox, by + oy, p.Layer, m);
    }
    if (has_face) {
      if (order == 0) {
        whole();
      } else if (order == 2) {
        right();
      } else if (order == 3) {
        left();
      }
    }
  }
  // The marker needs the play phases that set marker, no demo, scene data, and MarkerBlink under
  // 15. A side counts as human when both are human, or for side 0 when side 1 is the CPU.
  if (!env_.DemoMode && phase != mpAfterResult && marker && env_.SceneData != nullptr &&
      env_.SceneData->Settings.MarkerBlink < 15) {
    const uint8_t control = env_.SceneData->Settings.Control;
    const bool human = control == mcBothHuman || (control == mcSide1Cpu && p.Side == 0);
    Queue(renderer_, textures_ != nullptr ? textures_->Item() : nullptr,
          MarkerSourceX(p.PlayerNumber, human), 160, 8, 8, bx + 12, by - 10, p.Layer, 0);
  }
}

void TGenCharDraw::DrawMarker(int32_t x, int32_t, int32_t z, int32_t ground, int32_t layer) {
  // y is unused: x 12000, z 3000, ground 0 centres the shadow at (120, 210).
  QueueCentred(renderer_, textures_ != nullptr ? textures_->Item() : nullptr, 80, 136, 16, 8,
               x / 100, 240 - z / 100 - (ground + 1) / 100, layer, 0);
}

TGenQXDraw::TGenQXDraw(TSpriteQueue* renderer, const TCharTextures* textures, const TAllObTx& block,
                       const TMatchEnv& env)
    : renderer_(renderer), textures_(textures), block_(block), env_(env) {}

void TGenQXDraw::DrawBallShadow() {
  const TQXBallRec& b = block_.BallRec;
  // A hidden ball still shows its shadow when DevDataMode is nonzero; the sprite is never drawn
  // while hidden.
  if (b.Hidden != 0 && DevDataMode == 0) {
    return;
  }
  const TZahyou& z = block_.Positions[kBallPosIndex];
  QueueCentred(renderer_, textures_ != nullptr ? textures_->Item() : nullptr, 96, 136, 16, 8,
               z.X / 100, 240 - z.Z / 100 - (z.Ground + 1) / 100, z.DrawOrder(), 0);
}

void TGenQXDraw::DrawBallSprite(int32_t x, int32_t y, int32_t spin, int32_t z) {
  const TQXBallRec& b = block_.BallRec;
  if (b.Hidden != 0) {
    return;
  }
  const TZahyou& ball_at = block_.Positions[kBallPosIndex];
  const uint8_t mirror = ball_at.FacingX == fxLeft ? 1 : 0;
  int32_t sx = 0;
  int32_t sy = 0;
  int32_t w = 16;
  int32_t h = 16;
  // Cell 0 picks spin/100 from a four-column grid of 16px frames (spin 500 gives sx 16, sy 16).
  // Cell 13 is a 32x32 row at y 32; other cells are 16x32 strips from x 64.
  if (b.Cell == 0) {
    const int32_t s = spin / 100;
    sx = (s % 4) * 16;
    sy = (s / 4) * 16;
  } else if (b.Cell == 13) {
    w = 32;
    h = 32;
    sx = (spin / 100) * 32;
    sy = 32;
  } else {
    h = 32;
    sx = (b.Cell - 1) * 16 + 64;
  }
  // A special ball swaps to the frames 64 lower on 3 of every 8 frames.
  if (b.Special != -1 && b.Frames % 8 > 4) {
    sy += 64;
  }
  QueueCentred(renderer_, textures_ != nullptr ? textures_->Item() : nullptr, sx, sy, w, h, x / 100,
               232 - y / 100 - z / 100, ball_at.DrawOrder(), mirror);
}

void TGenQXDraw::DrawBall() {
  DrawBallShadow();
  const TZahyou& z = block_.Positions[kBallPosIndex];
  DrawBallSprite(z.X, z.Y, block_.BallRec.Spin, z.Z);
}

void DrawTeam(TGenCharDraw& drawer, TAllObj& objs, int32_t side,
              const std::array<uint32_t, 2>& slot_to_member) {
  if (side < 0 || side > 1) {
    return;
  }
  for (int m = 0; m < kSideMembers; ++m) {
    TQXPlayer& p = objs.Player(side, m);
    if (p.Active == 0 || p.Rec->Out != 0) {
      continue;
    }
    const TZahyou& z = *p.Pos;
    TCharDrawParams params;
    params.Controlled = p.IsControlled() ? 1 : 0;
    params.FacingSign = z.FacingSign();
    params.PlayerNumber = static_cast<int32_t>(slot_to_member[static_cast<size_t>(side)]);
    params.Side = side;
    params.Member = m;
    params.Layer = z.DrawOrder();
    params.X = z.X;
    params.Y = z.Y;
    params.Z = z.Z;
    params.BlinkTimer = p.TargetBlink;
    params.FacingX = z.FacingX;
    params.Frame = &p.FrameRec();
    drawer.SetParams(params);
    drawer.DrawMarker(z.X - z.FacingSign() * 100, z.Y, z.Z, z.Ground, params.Layer);
    drawer.Draw();
  }
}

// Draws only a running effect (State 1) for a valid side and member, sorted on that player's own
// layer. FacingSign 0 drops the x offsets, frame (31, 0) is fixed, and it never blinks or shows a
// marker.
void DrawEffect(TGenCharDraw& drawer, const TAllObTx& block, const TMatchEnv& env, int32_t i) {
  if (i < 0 || i >= kEffectCount || env.GrpData == nullptr) {
    return;
  }
  const TQXObjRec& r = block.ObjRecs[i];
  // Side and member may come from a peer's snapshot: only a real player is drawn.
  if (r.State != 1 || r.Side < 0 || r.Side > 1 || r.Member < 0 || r.Member > kBackOutfielder) {
    return;
  }
  const TZahyou& at = block.Positions[kEffectPosBase + static_cast<uint32_t>(i)];
  TCharDrawParams params;
  params.FacingSign = 0;
  params.Side = r.Side;
  params.Member = r.Member;
  params.Layer = block.Positions[kPlayerPosIndex(r.Side, r.Member)].DrawOrder();
  params.X = at.X;
  params.Y = at.Y;
  params.Z = at.Z;
  params.BlinkTimer = -1;
  params.FacingX = fxRight;
  params.Frame = &env.GrpData->Frame(31, 0);
  drawer.SetParams(params);
  drawer.Draw();
}

}  // namespace qx
