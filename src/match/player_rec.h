// The player's state record and the motion vocabulary of the motion machine.
// The record lives in the match-state block and is copied raw into the
// snapshot; every field below is therefore part of the snapshot and of the
// state that peers must agree on.
#pragma once

#include <cstdint>

namespace qx {

// The members of a side: 0..3 play in the infield, 4..6 outside it.
inline constexpr int32_t kLastInfielder = 3;
inline constexpr int32_t kInfielders = kLastInfielder + 1;
inline constexpr int32_t kFarOutfielder = 4;   // beyond the far side line, along the depth
inline constexpr int32_t kNearOutfielder = 5;  // before the near side line, along the depth
inline constexpr int32_t kBackOutfielder = 6;  // behind the opponents' end line
inline constexpr int32_t kSideMembers = 7;
inline constexpr int32_t kLastMember = kSideMembers - 1;

// Auto-action codes (byte 0 of the action word, the record's Action).
enum TAutoAction : uint8_t {
  aaNone = 0,
  aaReturn = 1,     // back into the own area
  aaReturn2 = 2,    // handled like aaReturn; nothing chooses it
  aaChase = 3,      // chase a stopped or loose ball
  aaApproach = 4,   // run under a pass as a waiting receiver
  aaSupport = 5,    // formation: support the holder
  aaDefend = 6,     // formation: defence place
  aaJumpCatch = 7,  // jump to catch or cover a high ball
  aaDuck = 8,       // duck a shot
  aaJumpDodge = 9,  // jump over a shot
  aaDodge3 = 10,    // a third dodge kind; never chosen
  aaMeetShot = 11,  // outfielder: go to meet a shot
  aaCpuCatch = 12,  // CPU catch
  aaCpuThrow = 13,  // CPU throw
  aaReserved = 14,  // nothing sets it
  aaWalkOff = 15,   // walk off at the end of the attract demo
};

// Direction codes along one axis (the record's PadX, PadZ and PadSide, the frame's word).
enum TDirCode : uint8_t {
  dcLess = 0,  // toward smaller x (left) or z (near)
  dcNone = 1,
  dcMore = 2,  // toward larger x (right) or z (far)
};

// The walker's choice of what follows its pause (the record's WalkerMode).
enum TWalkerMode : int32_t {
  wmNone = 0,
  wmResumeStroll = 1,  // back to the stroll (mtWalker34)
  wmResumeDash = 2,    // back to the dash
};

// What a computer player's throw decision chose (the record's ThrowKind).
enum TCpuThrowKind : uint8_t {
  ctShot = 0,
  ctJumpShot = 1,
  ctPass = 2,  // from here on the throw is a pass
  ctJumpPass = 4,
};

// Motion types (tMtype). Types 1, 6, 17 and 18 are requests that are stored
// as 0, 5, 2 and 3.
enum TMType : uint8_t {
  mtStand = 0,
  mtIdleLook = 1,
  mtWalk = 2,
  mtDash = 3,
  mtTakeOff = 4,
  mtJump = 5,
  mtRebound = 6,
  mtLanding = 7,
  mtKnock8 = 8,
  mtKnock9 = 9,
  mtType10 = 10,
  mtType11 = 11,
  mtCrouch = 12,
  mtGetUp = 13,
  mtGetUp2 = 14,
  mtSlide = 15,
  mtAwaitPass = 16,
  mtWalkAwait = 17,
  mtDashAwait = 18,
  mtBrake = 19,
  mtShot = 20,
  mtPass = 21,
  mtJumpShot = 22,
  mtJumpPass = 23,
  mtCatch = 24,
  mtJumpCatch = 25,
  mtDuck = 26,
  mtJumpDodge = 27,
  mtDown28 = 28,
  mtDown29 = 29,
  mtOut = 30,
  mtWinPose = 31,
  mtLosePose = 32,
  mtType33 = 33,
  mtWalker34 = 34,
  mtWalker35 = 35,
  mtWalker36 = 36,
  mtWalker37 = 37,
  mtWalker38 = 38,
  mtWalker39 = 39,
};
constexpr int kMTypeCount = 40;

// Motion flags (MFlags).
constexpr uint16_t mfAirborne = 0x0001;
constexpr uint16_t mfDashing = 0x0002;    // kept through the jump and airborne actions
constexpr uint16_t mfAction = 0x0004;     // an action is under way: no re-aim
constexpr uint16_t mfCannotAct = 0x0008;  // down or knocked back
constexpr uint16_t mfHitTest = 0x0010;    // read by the ball's hit test
constexpr uint16_t mfJumpable = 0x0040;   // a conditional jump may begin
constexpr uint16_t mfRestartOnTurn = 0x0080;
constexpr uint16_t mfOutOfPlay = 0x0100;
constexpr uint16_t mfLocked = 0x0200;  // SetMType without force does nothing
constexpr uint16_t mfHurtPose = 0x0400;
constexpr uint16_t mfNoJump = 0x0800;
constexpr uint16_t mfAwaitPass = 0x1000;

#pragma pack(push, 1)

// One player's state, 332 bytes, side-major in the state block. Snapshot: all.
struct TQXPlayerRec {
  uint8_t MType;             // 0: current motion type
  uint16_t MFlags;           // 1: motion flags
  uint8_t Pad3;              // 3
  int32_t MotionTime;        // 4: frames since the motion began
  int32_t Anim;              // 8: animation (motion table index)
  int32_t Frame;             // 12: frame within the animation
  int32_t FrameTime;         // 16: frames on the current frame
  int32_t LoopCount;         // 20: remaining loop or hold count
  int32_t LoopFrame;         // 24: frame a loop end jumps back to
  uint8_t FrameByte10;       // 28: byte 10 of the current frame (unread)
  uint8_t Pad29[3];          // 29
  int32_t FrameWork;         // 32: zeroed on entering a frame
  uint8_t Pad36[7];          // 36
  uint8_t FrameEvent;        // 43: event byte of the current frame
  uint8_t Pad44[40];         // 44
  int32_t DistBall;          // 84: distance to the ball, 1/100 px; -1 cannot act
  int32_t DistLanding;       // 88: distance to the landing point (pass, loose) or ball
  int32_t DistInner;         // 92: distance to the landing point moved into the inner court
  uint8_t Action;            // 96: auto-action code, 0 none
  uint8_t PadX;              // 97: TDirCode along x
  uint8_t PadZ;              // 98: TDirCode along z
  uint8_t ActionExtra;       // 99: fourth byte of the action word
  uint8_t ThrowKind;         // 100: TCpuThrowKind
  uint8_t Pad101[3];         // 101
  int32_t StepGoal;          // 104: dash steps before a CPU throw
  int32_t ReleaseFrame;      // 108: AirTime at which a CPU jump throw is released
  uint8_t Pad112[8];         // 112
  int32_t ActWait;           // 120: frames before a CPU holder throws
  uint8_t Pad124[16];        // 124
  uint8_t Out;               // 140: 1 once out (motion 30)
  uint8_t Pad141[3];         // 141
  int32_t KnockTime;         // 144: knock-back frames left, -1 none
  int32_t HoldTime;          // 148: landing slide speed / motion 7 hold
  int32_t HoldTime2;         // 152: frames in the landing pose after the slide
  int32_t DownTime;          // 156: frames in motion 13
  int32_t CatchTime;         // 160: frames since the catch window opened, -1 closed
  int32_t WaitTime;          // 164: count-down to 0 after a catch
  uint8_t Pad168[4];         // 168
  int32_t IdleTime;          // 172: frames stood without the ball
  int32_t HurtRect[4];       // 176: left, low, right, high in pixels
  int32_t DashSteps;         // 192: dash steps taken
  int32_t AirTime;           // 196: frames airborne
  int32_t RiseTime;          // 200: frames from take-off to the top of the jump
  uint8_t JumpShotFlag;      // 204: jump-shot flag
  uint8_t JumpedFromAction;  // 205: set by the airborne shot, pass and catch types
  uint8_t Pad206[2];         // 206
  int32_t ReactWait;         // 208: frames before a decided duck, dodge or catch
  uint8_t Wrap;              // 212: a knocked-back player may wrap round the court
  uint8_t Pad213[3];         // 213
  int32_t DownWait;          // 216: frames to lie in motions 28 and 29
  int32_t Life;              // 220: remaining life
  uint8_t Unhurt;            // 224: 1 until first hit
  uint8_t Pad225[3];         // 225
  int32_t OutTime;           // 228: frames counted in motion 30
  uint8_t Pad232[4];         // 232
  int32_t Dir8;              // 236: 8-way direction code
  int32_t MeetDelay;         // 240: frames an outfielder meeting a shot waits
  int32_t SlideDirX;         // 244: slide direction x, FCTOVEKMAG-scaled
  int32_t SlideDirZ;         // 248: slide direction z
  int32_t RecoveryCount;     // 252: recovering while above 0
  int32_t RecoveryValue;     // 256: set by a hit that leaves a recovery count
  uint8_t Carried;           // 260: carried by a special shot
  uint8_t Pad261[3];         // 261
  int32_t DuckTime;          // 264: frames held in the duck pose
  uint8_t DuckUsed;          // 268: an assisted defender has ducked
  uint8_t Pad269[3];         // 269
  int32_t DashHold;          // 272: frames the dash direction has been held
  uint8_t PadSide;       // 276: last horizontal intent: dcLess left, dcMore right, dcNone up/down
  uint8_t LeftGround;    // 277: airborne with no action
  uint8_t LandingKnown;  // 278: landing predicted in this motion
  uint8_t Pad279;        // 279
  int32_t LandingX;      // 280: predicted landing x, 1/100 px
  int32_t LandingZ;      // 284: predicted landing z
  uint8_t PassHandOver;  // 288: one frame after control was handed to a receiver
  uint8_t BackPush;      // 289: member 6 pushes toward the court
  uint8_t Pad290[10];    // 290
  uint8_t Walker;        // 300: the mode-select walker
  uint8_t Pad301[3];     // 301
  int32_t WalkerMode;    // 304: walker: TWalkerMode; off the right edge a frame count
  uint8_t WalkerJump;    // 308: walker jump request
  uint8_t Pad309[3];     // 309
  int32_t WalkerPasses;  // 312: walker pass counter
  int32_t Revives;       // 316: times the player may still come back
  uint8_t LightJump;     // 320: jumps use the lightest gravity
  uint8_t Pad321[3];     // 321
  int32_t SupportIndex;  // 324: supporter index in the holder formation
  uint32_t PosLink;      // 328: index of the player's TZahyou in the block (0..46)
};
static_assert(sizeof(TQXPlayerRec) == 332);

#pragma pack(pop)

}  // namespace qx
