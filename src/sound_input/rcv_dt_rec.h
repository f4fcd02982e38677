// The lock-step key record of one member: the newest frame number, the lag
// words, the sender's frame hash and its last 15 inputs packed one byte each.
// It is the payload the lock-step exchange sends every second frame, so its
// layout is a wire format (little-endian) and every byte that arrives from a
// peer is checked before a pad replays it.
//
// Snapshot: no field enters the snapshot. Hash: Hash carries the sender's
// frame hash; the inputs it carries are what every peer steps the match on.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/outcome.h"

namespace qx {

static_assert(std::endian::native == std::endian::little,
              "the lock-step record is copied raw to and from the wire");

inline constexpr int kRcvInputCount = 15;  // packed inputs a record carries
inline constexpr int kRcvMemberCount = 4;  // members of a lock-step session
inline constexpr uint8_t kRcvHashNone = 0;
inline constexpr uint8_t kRcvHashMax = 251;     // hashes are 1..251
inline constexpr uint8_t kRcvHashResync = 255;  // the sender asks for a resynchronisation

#pragma pack(push, 1)
struct TRcvDtRec {
  uint32_t Frame;                  // @0  frame counter of the newest input (sender's Loop_c)
  int16_t Lag[kRcvMemberCount];    // @4  per member: frames the sender is ahead of its record
  uint8_t Hash;                    // @12 sender's frame hash 1..251, 255 resync request, 0 none
  uint8_t Inputs[kRcvInputCount];  // @13 packed inputs, newest first: [k] is frame Frame - k
  uint8_t Unused[4];               // @28 always zero
};
#pragma pack(pop)
static_assert(sizeof(TRcvDtRec) == 32);
static_assert(offsetof(TRcvDtRec, Hash) == 12);
static_assert(offsetof(TRcvDtRec, Inputs) == 13);
static_assert(offsetof(TRcvDtRec, Unused) == 28);

inline constexpr size_t kRcvDtRecSize = sizeof(TRcvDtRec);

// Why a record cannot be replayed.
enum class RcvDtError : uint8_t {
  kNone = 0,
  kWrongSize,           // not exactly kRcvDtRecSize wire bytes
  kHashOutOfRange,      // a hash byte of 252..254
  kOppositeDirections,  // an input byte holding two opposite directions (no device makes one)
  kUnusedNotZero,       // a non-zero unused byte
};
using RcvDtCheck = platform::Outcome<RcvDtError>;

// Whether every byte of the record is in range.
RcvDtCheck CheckRcvDtRec(const TRcvDtRec& rec);

// The record held in exactly 32 wire bytes, refused when the size is wrong or
// CheckRcvDtRec refuses it.
struct TRcvDtDecode : RcvDtCheck {
  TRcvDtRec Rec{};  // zero unless ok()
};
TRcvDtDecode DecodeRcvDtRec(std::span<const uint8_t> bytes);

// The 32 wire bytes of a record.
void EncodeRcvDtRec(const TRcvDtRec& rec, std::span<uint8_t, kRcvDtRecSize> out);

}  // namespace qx
