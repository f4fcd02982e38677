// The checks of a member's lock-step key record (data/lock_step_records.h names
// its bytes): every record that arrives from a peer is checked before a pad
// replays it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "data/lock_step_records.h"
#include "platform/outcome.h"

namespace qx {

// Why a record cannot be replayed.
enum class RcvDtError : uint8_t {
  kNone = 0,
  kWrongSize,           // not exactly kKeyRecordSize wire bytes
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
void EncodeRcvDtRec(const TRcvDtRec& rec, std::span<uint8_t, kKeyRecordSize> out);

}  // namespace qx
