// The ball's whole mutable state. It lives in the match-state block and is
// copied raw into the snapshot, so its layout is part of the resynchronisation
// wire format: every field keeps its offset on every build.
//
// Snapshot: the whole record (460 bytes) enters the snapshot.
// Hash: only State enters the per-frame match hash (through the team checksum).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

// What the ball is doing. Only the ball's SetBallState writes it.
enum class TQXBallState : uint8_t {
  kStopped = 0,  // lying still on the floor
  kHeld = 1,     // in a player's hands
  kShot = 2,     // a shot in flight
  kPass = 3,     // a pass in flight
  kLoose = 4,    // bouncing, rolling or falling
};

// Match phases (the ball record's Phase byte), stepped by TMatchRun.
enum TQXMatchPhase : uint8_t {
  mpStartSync = 0,  // waiting for the other members online
  mpCountdown = 1,
  mpPlay = 2,
  mpResult = 3,  // the first 90 frames after the whistle
  mpAfterResult = 4,
  mpDemoEnd = 5,  // the attract demo's players walk off
};

// The steps of the boomerang shot (the ball record's Sp10Phase).
enum TBoomerangPhase : int32_t {
  bpOutward = 0,    // flies out along its throw
  bpTurning = 1,    // brakes its x speed until it turns
  bpSwingIn = 2,    // swings in at the target
  bpReturning = 3,  // heads back to the thrower
  bpHome = 4,       // has passed the thrower
};

// The ball record's Winner: a side number (0 or 1), no winner yet, or a draw.
inline constexpr int32_t kWinnerNone = -1;
inline constexpr int32_t kWinnerDraw = 2;

// The ball's trail: sampled every 4 frames while a shot flies, -1 otherwise.
#pragma pack(push, 1)
struct TQXBallTrail {
  int32_t Countdown;  // frames to the next sample
  int32_t X[4];       // last four positions, 1/100 pixel, newest first
  int32_t Y[4];       // heights, 1/100 pixel
  int32_t Z[4];       // depths, 1/100 pixel
  int32_t Spin[4];    // spin angles 0..799
};
#pragma pack(pop)
static_assert(sizeof(TQXBallTrail) == 68);

#pragma pack(push, 1)
struct TQXBallRec {
  // --- match clock, owned by the match scene ---
  int32_t StartCountdown;  // @0   frames before the whistle; the ball's resets zero it
  int32_t Winner;          // @4   kWinnerNone, 0 or 1 the winning side, kWinnerDraw
  int32_t SinceWhistle;    // @8   frames since the whistle
  int32_t TimeLeft;        // @12  match time left, frames
  uint8_t Phase;           // @16  TQXMatchPhase
  uint8_t State;           // @17  TQXBallState
  uint8_t Work18[31];      // @18  unused work bytes
  uint8_t HandFrame7;      // @49  byte 7 of the holder's hand frame (placed-ball drawing)
  uint8_t HandFrame8;      // @50  byte 8 of the holder's hand frame
  uint8_t Work51[41];      // @51  unused work bytes

  // --- picture ---
  int32_t Cell;      // @92  ball picture cell of this frame (0 the normal ball)
  uint8_t Hidden;    // @96  1 when Cell is 255: the ball is not drawn this frame
  uint8_t Pad97[3];  // @97

  // --- who has it ---
  int32_t HolderSide;     // @100 -1 when nobody holds the ball
  int32_t HolderMember;   // @104 -1 when nobody holds the ball
  int32_t ThrowerSide;    // @108 the last holder, kept during flight
  int32_t ThrowerMember;  // @112
  int32_t TargetSide;     // @116 the side opposing the last holder
  int32_t AimSide;        // @120 aimed target side, -1 none
  int32_t AimMember;      // @124 aimed target member, -1 none

  // --- shot block @128..215: zeroed whenever the state becomes Shot ---
  int32_t Spin;              // @128 spin angle 0..799
  int32_t SpinStep;          // @132 spin per frame: 15 shot, 10 pass
  int32_t PowerRow;          // @136 rank-table row of the shot's power 0..6
  int32_t Attack;            // @140 attack value; a piercing shot loses 2 per player passed
  int32_t CurveRow;          // @144 rank-table row 0..6 of the curve strength
  int32_t CurveHoldX;        // @148 lateral curve hold counter, -CRVLAG..CRVLAG
  int32_t CurveHoldY;        // @152 vertical curve hold counter, -CRVLAG..CRVLAG
  int8_t Special;            // @156 special-shot number 0..20, -1 an ordinary shot
  uint8_t Pad157[3];         // @157
  int32_t Frames;            // @160 frames since the shot left the hand
  int32_t PierceCount;       // @164 players a piercing shot has passed
  int32_t FirstPierceFrame;  // @168 Frames at the first pierce
  int32_t Phase172;          // @172 pattern phase (special 1); zeroed at launch
  int32_t BaseDX;            // @176 launch velocity x, 1/100 pixel per frame
  int32_t BaseDY;            // @180 launch velocity y
  int32_t BaseDZ;            // @184 launch velocity z
  uint8_t Ordinary;          // @188 1 for shot kinds 0..3: hit sound 6, no caption
  uint8_t Pad189[3];         // @189
  int32_t AttackPercent;     // @192 100, or NSRATE / NNSRATE for nice shots
  uint8_t Drag;              // @196 1 when attack x percent / 100 >= 9
  uint8_t Pad197[3];         // @197
  int32_t Sp10Phase;         // @200 TBoomerangPhase (spBoomerang)
  int32_t Sp10VStep;         // @204 boomerang vertical step (special 10)
  uint8_t JumpShot;          // @208 1 for a shot thrown in the air
  uint8_t Pad209[3];         // @209
  int32_t Sp10RunOut;        // @212 boomerang run-out count (special 10)

  // --- passes and aiming ---
  int32_t ReceiverSide;     // @216 chosen pass receiver side, -1 none
  int32_t ReceiverMember;   // @220 chosen pass receiver member, -1 none
  int32_t OutfieldTarget;   // @224 place in row 0 of the formation grid, -1 unset
  uint8_t ReceiverFacingZ;  // @228 catcher's facing-z remembered by the receiver choice
  uint8_t Pad229[3];        // @229
  int32_t PassCountdown;    // @232 pass flight frames left, -1 none
  uint8_t JumpPass;         // @236 1: the receiver is expected to catch in a jump
  uint8_t Pad237[3];        // @237
  int32_t NoHitCountdown;   // @240 frames after release in which the ball hits nobody
  int32_t DefenderSide;     // @244 pass defender side
  int32_t DefenderMember;   // @248 pass defender infield member
  uint8_t PassRoute;        // @252 pass route code 0..4
  uint8_t PassByte253;      // @253 zeroed at a pass launch
  uint8_t Pad254[2];        // @254
  int32_t PassGravity;      // @256 gravity of the flying pass, 1/100 pixel per frame^2
  int32_t PassCount;        // @260 passes caught by the own side since the last pick-up

  // --- hit box ---
  int32_t HitLeft;      // @264 pixels
  int32_t HitTop;       // @268 pixels (height axis)
  int32_t HitRight;     // @272 pixels
  int32_t HitBottom;    // @276 pixels
  int32_t HitDepth;     // @280 depth tolerance, pixels
  int32_t FoundSide;    // @284 player found in the hit box, -1 none
  int32_t FoundMember;  // @288 -1 none

  // --- landing point ---
  int32_t ReachOwner[2];   // @292 per side: owner of the landing point with that side's reach
  int32_t ReachZone[2];    // @300 per side: zone (0 inner, 4, 5, 6) with that side's reach
  int32_t LandX;           // @308 predicted landing x, 1/100 pixel
  int32_t LandZ;           // @312 predicted landing z
  int32_t InnerX;          // @316 landing point moved into the catchable inner court
  int32_t InnerZ;          // @320
  uint8_t InnerMoved;      // @324 1 when that move changed the point
  uint8_t Predicted;       // @325 1 when a landing point is predicted
  uint8_t PredictionMade;  // @326 1 when this flight's parabolic prediction is made
  uint8_t Pad327;          // @327
  int32_t ExtraX;          // @328 extra displacement this frame (curve), 1/100 pixel
  int32_t ExtraZ;          // @332
  int32_t ExtraY;          // @336

  // --- captions, sound, possession ---
  int32_t Caption[2];        // @340 per side: last shot's caption
  int32_t AfterThrow[2];     // @348 per side: counts up to 60 after a throw, then -1
  int32_t LoopSound;         // @356 number of the looping ball sound, -1 none
  uint8_t LoopPlaying;       // @360 1 while the looping ball sound plays
  uint8_t Pad361[3];         // @361
  int32_t PossessionSide;    // @364 -1 none
  int32_t PossessionLeft;    // @368 frames left, 0 = no limit
  int32_t PossessionLasted;  // @372 frames the current possession has lasted
  int32_t LandOwner;         // @376 owner of the landing point (no reach counted)
  int32_t LandZone;          // @380 zone: 0 inner, 4 far side, 5 near side, 6 behind end line
  uint8_t WeakBounce;        // @384 1: the next bounce keeps a third of its rebound
  uint8_t Pad385[3];         // @385
  TQXBallTrail Trail;        // @388 trail samples
  uint32_t PosLink;          // @456 index of the ball's position record in the block
};
#pragma pack(pop)

static_assert(sizeof(TQXBallRec) == 460);
static_assert(offsetof(TQXBallRec, State) == 17);
static_assert(offsetof(TQXBallRec, HandFrame7) == 49);
static_assert(offsetof(TQXBallRec, Cell) == 92);
static_assert(offsetof(TQXBallRec, Spin) == 128);
static_assert(offsetof(TQXBallRec, Special) == 156);
static_assert(offsetof(TQXBallRec, JumpShot) == 208);
static_assert(offsetof(TQXBallRec, ReceiverSide) == 216);
static_assert(offsetof(TQXBallRec, PassCount) == 260);
static_assert(offsetof(TQXBallRec, ReachOwner) == 292);
static_assert(offsetof(TQXBallRec, ExtraX) == 328);
static_assert(offsetof(TQXBallRec, Caption) == 340);
static_assert(offsetof(TQXBallRec, WeakBounce) == 384);
static_assert(offsetof(TQXBallRec, Trail) == 388);
static_assert(offsetof(TQXBallRec, PosLink) == 456);

// The shot block: the bytes zeroed whenever the ball becomes a shot.
inline constexpr size_t kBallShotBlockOffset = 128;
inline constexpr size_t kBallShotBlockSize = 88;

}  // namespace qx
