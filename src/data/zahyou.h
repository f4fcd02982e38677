// The position record of one match object (players, ball, effects): position,
// velocity and previous position in 1/100-pixel court units, its facings, and
// the key by which its sprites are sorted in depth. The whole 60 bytes are
// copied into and out of the match snapshot and so enter the match hash.
// A new record is all zero, like every match record; Clear() sets the facings.
#pragma once

#include <cstdint>

namespace qx {

// Facing codes: along x (FacingX, BaseFacing) and along z (FacingZ).
enum TFacingX : std::uint8_t {
  fxLeft = 0,   // facing -x
  fxRight = 1,  // facing +x
};
enum TFacingZ : std::uint8_t {
  fzNear = 0,    // facing -z, toward the viewer
  fzAcross = 1,  // facing neither way along z
  fzFar = 2,     // facing +z
};

#pragma pack(push, 1)

struct TZahyou {
  // --- all fields are snapshot state ---
  std::uint8_t FacingX = 0;     // 0: TFacingX
  std::uint8_t FacingZ = 0;     // 1: TFacingZ
  std::uint8_t BaseFacing = 0;  // 2: the TFacingX the object was reset to
  std::uint8_t Pad3 = 0;        // 3: padding
  std::int32_t X = 0;           // 4: across the court, 1/100 pixel (0..51,200)
  std::int32_t Y = 0;           // 8: height above the floor, 1/100 pixel
  std::int32_t Z = 0;           // 12: depth, 1/100 pixel (0..11,200; larger is further away)
  std::int32_t DX = 0;          // 16: velocity x, 1/100 pixel per frame
  std::int32_t DY = 0;          // 20: velocity y, 1/100 pixel per frame
  std::int32_t DZ = 0;          // 24: velocity z, 1/100 pixel per frame
  std::int32_t PrevX = 0;       // 28: position before the last move, 1/100 pixel
  std::int32_t PrevY = 0;       // 32
  std::int32_t PrevZ = 0;       // 36
  std::int32_t Ground = 0;      // 40: floor height under the object, 1/100 pixel (stays 0)
  std::int32_t Unused44 = 0;    // 44: unused
  std::int32_t BrakeCount = 0;  // 48: frames of braking so far
  std::int32_t Unused52 = 0;    // 52: unused
  std::int32_t Tie = 0;         // 56: tie-break added to the depth sort key

  // Zero every field, then ResetFacing(fxLeft).
  void Clear();
  // BaseFacing := b when b is a TFacingX, then SetFacingX(b) and SetFacingZ(fzAcross).
  void ResetFacing(std::uint8_t b);
  // FacingX := b when b is a TFacingX; any other value is ignored.
  void SetFacingX(std::uint8_t b);
  // FacingZ := fzNear or fzFar when b is one of them, else fzAcross.
  void SetFacingZ(std::uint8_t b);
  // -1 when facing -x, else +1.
  std::int32_t FacingSign() const { return FacingX == fxLeft ? -1 : 1; }
  // Z in whole pixels, truncating.
  std::int32_t ZInPixels() const { return Z / 100; }
  // Depth sort key: nearer objects (smaller Z) sort later and draw on top;
  // 576 tie values per pixel row.
  std::int32_t DrawOrder() const { return (1000 - ZInPixels()) * 576 + Tie; }
};

#pragma pack(pop)

static_assert(sizeof(TZahyou) == 60);

}  // namespace qx
