// The records the members of a room exchange every second frame: in a match each
// member's key record, in the menus each member's sync record. Both travel as raw
// bytes (little-endian), so this is the one place their bytes are named: every layer
// reads and writes them through these fields, and the asserts below hold the wire
// layout to the fields.
//
// Snapshot: no field enters the snapshot. Hash: a key record's Hash carries the
// sender's frame hash; the inputs it carries are what every peer steps the match on.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace qx {

static_assert(std::endian::native == std::endian::little,
              "the lock-step records are copied raw to and from the wire");

inline constexpr int kMembers = 4;     // a room's members: the host (0) and three guests
inline constexpr int kFirstGuest = 1;  // guests are members 1..kMembers - 1

inline constexpr int kRcvInputCount = 15;  // packed inputs a key record carries
inline constexpr uint8_t kRcvHashNone = 0;
inline constexpr uint8_t kRcvHashMax = 251;     // hashes are 1..251
inline constexpr uint8_t kRcvHashResync = 255;  // the sender asks for a resynchronisation
inline constexpr int kRcvUnusedBytes = 4;

// One member's key record: the newest frame number, the lag words, the sender's frame
// hash and its last 15 inputs packed one byte each.
struct TRcvDtRec {
  uint32_t Frame;                   // frame counter of the newest input (sender's Loop_c)
  int16_t Lag[kMembers];            // per member: frames the sender is ahead of its record
  uint8_t Hash;                     // sender's frame hash 1..251, 255 resync request, 0 none
  uint8_t Inputs[kRcvInputCount];   // packed inputs, newest first: [k] is frame Frame - k
  uint8_t Unused[kRcvUnusedBytes];  // always zero

  bool operator==(const TRcvDtRec&) const = default;
};
static_assert(offsetof(TRcvDtRec, Frame) == 0);
static_assert(offsetof(TRcvDtRec, Lag) == 4);
static_assert(offsetof(TRcvDtRec, Hash) == 12);
static_assert(offsetof(TRcvDtRec, Inputs) == 13);
static_assert(offsetof(TRcvDtRec, Unused) == 28);
static_assert(sizeof(TRcvDtRec) == 32, "no padding: the record is its wire bytes");

inline constexpr size_t kKeyRecordSize = sizeof(TRcvDtRec);

inline constexpr int kSyncBodyBytes = 22;

// One member's sync record in a menu scene: the scene's own bytes (each scene names
// them), then the sender's scene and a check byte. A host sends the records of all
// members as one block, whose first record's scene and check stand for the block.
struct TSyncRec {
  uint8_t Body[kSyncBodyBytes];  // the scene's own bytes
  uint8_t Scene;                 // the sender's scene number; 0: no record came
  uint8_t Check;                 // changes whenever the sender's record changes
};
static_assert(sizeof(TSyncRec) == 24, "no padding: the record is its wire bytes");

inline constexpr size_t kSyncRecordSize = sizeof(TSyncRec);
// A sync record is handled as bytes (each scene lays out its body), so its two
// shared bytes are named by where they sit.
inline constexpr size_t kSyncSceneByte = offsetof(TSyncRec, Scene);
inline constexpr size_t kSyncCheckByte = offsetof(TSyncRec, Check);

// What a member keeps of a control message: its bytes from the stamp on (the online layer,
// which lays the message out, names their fields and holds the size to its layout).
inline constexpr size_t kCtrlRecordSize = 48;

}  // namespace qx
