// Sprite cells and motions: a player's animation is data. A cell says where the
// body image sits, where the face goes and where the hand holds the ball; a
// motion is eight frames naming a cell, an extra offset, a duration, loop and
// hold codes, a sound, an event marker and the hurt box. Both tables come from
// the data archive and are read-only while the game runs, except the default
// hurt box written into a frame on its first use (ApplyDefaultHurtBox).
// Nothing here enters the match snapshot or the hash: every peer loads the same
// archive, and the hurt-box write-back gives the same bytes on every peer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "data/glb_const.h"

namespace qx {

// A motion frame's loop code (the frame's LoopCode).
enum TLoopCode : std::uint8_t {
  lcNone = 0,
  lcLoopStart = 1,  // a loop returns here
  lcLoopEnd = 2,    // counts the loop down and returns to its start
  lcHold = 3,       // the frame repeats Count times
};

#pragma pack(push, 1)

// One sprite cell, 16 bytes. Offsets in pixels of the 512 x 240 screen.
struct TQXCellRec {
  std::uint8_t FacePose;    // 0: face image; 0 none, 1..7, 9, 10 the 16x10 image, 8 the 8x8 one
  std::int8_t FaceDX;       // 1: face position relative to the body image, x
  std::int8_t FaceDY;       // 2: the same, y
  std::uint8_t FaceOrder;   // 3: 0 face in front, 1 behind, 2 left half behind, 3 right half behind
  std::int8_t BodyDX;       // 4: body image offset from the player's position, x (mirrored)
  std::int8_t BodyDY;       // 5: the same, y
  std::int8_t HandX;        // 6: hand point inside the 32 x 32 body image, x
  std::int8_t HandY;        // 7: the same, y
  std::uint8_t BallBehind;  // 8: 0 held ball drawn in front (tie +1), else behind (tie -1)
  std::uint8_t Unused9[5];  // 9: not read
  std::uint8_t BodySize;    // 14: 0 32x32, 1 double height, 2 double width, 3 both
  std::uint8_t Unused15;    // 15: not read
};
static_assert(sizeof(TQXCellRec) == 16);

// One motion frame, 36 bytes.
struct TQXMotionFrame {
  std::uint16_t CellIndex;   // 0: the cell shown, 0..511 (checked at load)
  std::int8_t DX;            // 2: extra body offset x for this frame, pixels
  std::int8_t DY;            // 3: extra body offset y, pixels
  std::uint8_t Duration;     // 4: steps the frame stays
  std::uint8_t LoopCode;     // 5: TLoopCode
  std::uint8_t Count;        // 6: loop or hold count (0 at a loop start: endless)
  std::uint8_t FlipX;        // 7: 1 mirrors the image left to right once more
  std::uint8_t FlipY;        // 8: 1 mirrors the image top to bottom
  std::uint8_t SoundOnLoop;  // 9: 1 replays the frame's sound when a loop returns here
  std::uint8_t Copied10;     // 10: copied into the player record; nothing reads it
  std::uint8_t LastFrame;    // 11: 1 ends the motion when this frame's time is up
  std::uint8_t Unused12[9];  // 12: not read
  std::uint8_t Sound;        // 21: sound effect at the frame's start; 0 and 1 play nothing
  std::uint8_t EventFrame;   // 22: nonzero: the motion's action happens as the frame starts
  std::uint8_t Unused23[9];  // 23: not read
  std::int8_t HurtX;         // 32: hurt box x offset, pixels
  std::int8_t HurtY;         // 33: hurt box y offset, pixels
  std::uint8_t HurtW;        // 34: hurt box width; 0 takes the default box
  std::uint8_t HurtH;        // 35: hurt box height; 0 takes the default box
};
static_assert(sizeof(TQXMotionFrame) == 36);
static_assert(offsetof(TQXMotionFrame, Sound) == 21);
static_assert(offsetof(TQXMotionFrame, HurtX) == 32);

// One motion: frames 0 to 7 in order.
struct TQXMotionRec {
  TQXMotionFrame Frames[8];
};
static_assert(sizeof(TQXMotionRec) == 288);

// The motion area: the member "QXMotionData.vek" starts with 32 bytes that are
// not read, then the motions. The member holds 36,864 bytes, which ends 32
// bytes short of motion 127; the area is 32 bytes longer so that every motion
// number 0..127 addresses memory of its own (the tail of motion 127 stays zero).
struct TQXMotionArea {
  std::uint8_t Head[32];      // 0: not read
  TQXMotionRec Motions[128];  // 32: motion m at 32 + 288 m
};
static_assert(sizeof(TQXMotionArea) == 36896);

#pragma pack(pop)

// A frame whose HurtW or HurtH is 0 takes DEFKURAIX, DEFKURAIY, DEFKURAIW and
// DEFKURAIH into its four hurt-box bytes (kept from then on). True when written.
bool ApplyDefaultHurtBox(TQXMotionFrame& frame, const TQXConstBlock& k);

// The member checks that both the loader and the data tool make: every frame of
// every motion the member holds names a cell below 512. Refused (kOutOfRange) with the first
// frame that does not.
TRangeCheck ValidateMotionMember(std::span<const std::uint8_t> member);

// The cell and motion tables (the scene controller's GDt).
class TGrpData {
 public:
  static constexpr std::uint32_t kCellCount = 512;
  static constexpr std::uint32_t kMotionCount = 128;
  static constexpr std::uint32_t kFramesPerMotion = 8;
  static constexpr std::size_t kCellMemberBytes = 8192;     // "QXBMPData.vek"
  static constexpr std::size_t kMotionMemberBytes = 36864;  // "QXMotionData.vek"

  // Both tables zeroed.
  TGrpData();

  // Loads both tables from "data\QXData.nk2" (the developer edition: from the
  // loose files). Fails with "File Not Found : " or "File Ver Err : " + the
  // name as reason; the tables are then left as they were.
  GameDataResult LoadDt();
  std::filesystem::path GameFolder;  // below which LoadDt reads; empty: the program's folder

  // Takes both members' bytes after checking them (a member shorter than its
  // table leaves the rest zero, a longer one is cut). The tables change only
  // when both pass.
  GameDataResult SetTables(std::span<const std::uint8_t> cells,
                           std::span<const std::uint8_t> motions);

  static bool ValidCell(std::uint32_t index) { return index < kCellCount; }
  static bool ValidFrame(std::uint32_t motion, std::uint32_t frame) {
    return motion < kMotionCount && frame < kFramesPerMotion;
  }

  // Cell i; an index out of range gives an all-zero cell.
  const TQXCellRec& Cell(std::uint32_t index) const;
  // Frame f of motion m; out of range gives a zeroed scratch frame, so a bad
  // number never reaches outside the table.
  TQXMotionFrame& Frame(std::uint32_t motion, std::uint32_t frame);
  const TQXMotionFrame& Frame(std::uint32_t motion, std::uint32_t frame) const;

  std::array<TQXCellRec, kCellCount> Cells{};  // the 512 cells
  TQXMotionArea Motion{};                      // the motions
  std::array<std::uint8_t, 2048> TecData{};    // kept with the tables; nothing fills or reads it

 private:
  GameDataResult LoadLooseFiles();

  TQXMotionFrame scratch_{};
};

}  // namespace qx
