// The drawers the match objects draw themselves with: a character sprite
// composed of body and face images (mirroring, target blinking, the marker
// over the controlled player), the player's shadow, the ball and its shadow,
// the seven players of a side, and the knock-out effects. Every image is
// queued on the sprite queue; the textures come from a narrow source that the
// game's texture sets implement (tests give a fake one).
#pragma once

#include <array>
#include <cstdint>

#include "data/zahyou.h"

namespace qx {

class TSpriteQueue;

// The sprite colour that leaves a picture as it is.
inline constexpr int32_t kWhite = 0xFFFFFF;
class TAllObTx;
class TAllObj;
struct TALTexture;
struct TMatchEnv;
struct TQXMotionFrame;

// Where the character drawer finds its images.
class TCharTextures {
 public:
  virtual ~TCharTextures() = default;
  // The face strip of the player in (side, member 0..6).
  virtual const TALTexture* MatchFace(int32_t side, int32_t member) const = 0;
  // The body sheet of that player; null when it has none (the body is then skipped).
  virtual const TALTexture* BodyFor(int32_t side, int32_t member) const = 0;
  // The single character's body and face (the mode-select walker).
  virtual const TALTexture* SingleBody() const = 0;
  virtual const TALTexture* SingleFace() const = 0;
  // The item sheet: shadows, markers and the ball.
  virtual const TALTexture* Item() const = 0;
};

// One parameter set of the character drawer.
struct TCharDrawParams {
  uint8_t Controlled = 0;     // draw the marker
  uint8_t MenuCharacter = 0;  // the walker: single character's textures, never blinks
  int32_t FacingSign = 1;     // -1, +1 (0 for the effects: the x offsets drop out)
  int32_t PlayerNumber = 0;   // the side's SlotToMember entry
  int32_t Side = 0;
  int32_t Member = 0;
  int32_t Layer = 0;
  int32_t X = 0, Y = 0, Z = 0;  // court units
  int32_t BlinkTimer = -1;      // TargetBlink; -1 never blinks
  uint8_t FacingX = fxRight;    // TFacingX
  const TQXMotionFrame* Frame = nullptr;
};

class TGenCharDraw {
 public:
  TGenCharDraw(TSpriteQueue* renderer, const TCharTextures* textures, const TAllObTx& block,
               const TMatchEnv& env);

  // Stores the set and marks it pending.
  void SetParams(const TCharDrawParams& params);
  // Draws the pending set (nothing when none is pending) and clears it.
  void Draw();
  // The shadow under a player, centred at (x, 240 - z - (ground + 1)) in pixels; y unused.
  void DrawMarker(int32_t x, int32_t y, int32_t z, int32_t ground, int32_t layer);

 private:
  TSpriteQueue* renderer_;
  const TCharTextures* textures_;
  const TAllObTx& block_;
  const TMatchEnv& env_;
  TCharDrawParams params_{};
  bool pending_ = false;
};

// The ball and its shadow, from the item sheet.
class TGenQXDraw {
 public:
  TGenQXDraw(TSpriteQueue* renderer, const TCharTextures* textures, const TAllObTx& block,
             const TMatchEnv& env);
  void DrawBallShadow();
  void DrawBallSprite(int32_t x, int32_t y, int32_t spin, int32_t z);
  // Shadow, then the ball at its position with its spin (the ball's draw).
  void DrawBall();

 private:
  TSpriteQueue* renderer_;
  const TCharTextures* textures_;
  const TAllObTx& block_;
  const TMatchEnv& env_;
};

// The marker image's source x for a player number: 184 + 8n for the players 0..3
// of a human side; 176 for a CPU side, and for a side no player plays (255 online).
int32_t MarkerSourceX(int32_t player_number, bool human_side);

// Members 0..6 of a side that are active and not out: shadow, then the character.
// SlotToMember[side] is the player number of each side.
void DrawTeam(TGenCharDraw& drawer, TAllObj& objs, int32_t side,
              const std::array<uint32_t, 2>& slot_to_member);
// Effect i (0..31), while it rises: the put-out player's figure floating up.
void DrawEffect(TGenCharDraw& drawer, const TAllObTx& block, const TMatchEnv& env, int32_t i);

}  // namespace qx
