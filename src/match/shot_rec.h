// One special-shot record: attack, speed, sounds, catch and knock-back values,
// picture, flags and the sixteen parameters of the shot's flight pattern.
// 21 of them (special numbers 0..20) sit in the match-state block, loaded as
// one 3,360-byte archive member and kept as raw bytes.
//
// Snapshot: not part of the snapshot (loaded data, identical on every peer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "data/error_kind.h"

namespace qx {

inline constexpr int kShotRecCount = 21;  // special numbers 0..20
inline constexpr int kShotParamCount = 16;

// The special numbers whose flight or hit the match code treats apart (the ball
// record's Special; -1 an ordinary shot).
enum TSpecialShot : int {
  spNone = -1,
  spMeteor = 1,        // climbs over the target and drops on it
  spHoming = 2,        // turns after the target
  spSkim = 3,          // sinks, skims and climbs; carries the hit player
  spPause = 4,         // stops in mid-air, then strikes
  spGhost = 6,         // vanishes soon after the throw
  spGlide = 9,         // dives low and glides along the floor
  spBoomerang = 10,    // swings out, comes back to the thrower
  spRiseSink = 11,     // rises, stops, sinks, stops
  spCold = 12,         // cold and steerable
  spWeaveUp = 13,      // weaves up and down
  spWeaveAcross = 14,  // weaves across the court
  spCircle = 16,       // circles on its way to the far end line
  spLob = 17,          // high lob that drops on the target
  spZigzag = 19,       // zigzags to the far end line
};

#pragma pack(push, 1)
struct TQXShotRec {
  char Name[10];                   // @0   name, Shift-JIS (shown by the match scene)
  char Name2[14];                  // @10  second (English) name
  int32_t Attack;                  // @24  attack value
  int32_t Speed;                   // @28  speed in table units (scaled by the ball-speed option)
  int32_t Sound;                   // @32  ball sound number, played looping at launch
  int32_t Push;                    // @36  catch push and hit slide base
  int32_t KnockSpeed;              // @40  knock-back speed, table units
  int32_t KnockAngle;              // @44  knock-back angle, degrees
  int32_t ReboundSpeed;            // @48  floor rebound speed, table units
  int32_t CurveBonus;              // @52  added to the thrower's curve row
  int32_t CatchCut24;              // @56  catch window reduction, catch motion 24
  int32_t CatchCut24D;             // @60  the same with the dash bit
  int32_t CatchCut25;              // @64  catch window reduction, catch motion 25
  int32_t CatchCut25D;             // @68  the same with the dash bit
  int32_t Curve;                   // @72  1: the pad may steer the shot
  int32_t Picture;                 // @76  picture kind 0..8
  int32_t Unused80;                // @80  not read
  int32_t Piercing;                // @84  1: flies on through hit players
  int32_t Heavy;                   // @88  1: power index 8 and the hit player's special-hit flag
  int32_t Dodge;                   // @92  1: opponents use the special dodge judgement
  int32_t Param[kShotParamCount];  // @96 pattern parameters P0..P15
};
#pragma pack(pop)

static_assert(sizeof(TQXShotRec) == 160);
static_assert(offsetof(TQXShotRec, Attack) == 24);
static_assert(offsetof(TQXShotRec, Piercing) == 84);
static_assert(offsetof(TQXShotRec, Param) == 96);

// Largest ball sound number a record may name (the sound banks hold 128 effects).
inline constexpr int32_t kShotSoundMax = 127;

// Pattern parameters the flight patterns divide by or take remainders by, per
// special: each must be positive in a usable table.
struct TShotDivisorParam {
  int Special;
  int Param;
};
inline constexpr TShotDivisorParam kShotDivisorParams[] = {
    {spGlide, 5},        // gliding dive: f div S(P5)
    {spBoomerang, 3},    // boomerang: braking step
    {spRiseSink, 0},     // stop-and-go: quarter period
    {spWeaveUp, 0},      // vertical weave: half period
    {spWeaveAcross, 0},  // depth weave: half period
    {spCircle, 0},       // circling: quarter period
    {spZigzag, 2},       // depth weave: half period
};

// The boomerang (special 10) climbs by tan(P1) x distance: its angle must stay
// below this many degrees either way, or the climb would overflow.
inline constexpr int kShotClimbSpecial = spBoomerang;
inline constexpr int kShotClimbParam = 1;
inline constexpr int32_t kShotMaxClimbAngle = 80;

// Checks the 21 records of a loaded special-shot table: refused (kWrongCount, or kOutOfRange
// with a short text naming the first bad record and field) unless every record is usable. A
// table that fails must be refused by the loader.
TRangeCheck CheckShotTable(std::span<const TQXShotRec> table);

// The special number of an ability byte (10..13 of the ability record): byte - 2
// for 2..22, -1 (none) for anything else, so a bad byte never indexes the table.
int SpecialFromAbilityByte(uint8_t b);

}  // namespace qx
