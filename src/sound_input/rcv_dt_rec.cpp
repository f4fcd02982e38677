/*
 * Checks, decodes and encodes a lock-step key record. Decoding copies exactly kKeyRecordSize bytes
 * into a TRcvDtRec and passes it through CheckRcvDtRec, which stops at the first refusal, in the
 * order hash, inputs, unused bytes.
 */
#include "sound_input/rcv_dt_rec.h"

#include <cstring>
#include <string>

#include "sound_input/key_word.h"

namespace qx {

RcvDtCheck CheckRcvDtRec(const TRcvDtRec& rec) {
  // A hash above kRcvHashMax is refused unless it is the resync value.
  if (rec.Hash > kRcvHashMax && rec.Hash != kRcvHashResync) {
    return {RcvDtError::kHashOutOfRange,
            "key record: hash byte " + std::to_string(rec.Hash) + " out of range"};
  }
  for (int k = 0; k < kRcvInputCount; ++k) {
    const TKeyWord w = UnpackKey(rec.Inputs[k]);
    const bool up_down = (w & (kKeyUp | kKeyDown)) == (kKeyUp | kKeyDown);
    const bool left_right = (w & (kKeyLeft | kKeyRight)) == (kKeyLeft | kKeyRight);
    if (up_down || left_right) {
      return {RcvDtError::kOppositeDirections,
              "key record: input " + std::to_string(k) + " holds opposite directions"};
    }
  }
  for (const uint8_t b : rec.Unused) {
    if (b != 0) {
      return {RcvDtError::kUnusedNotZero, "key record: unused bytes are not zero"};
    }
  }
  return {};
}

TRcvDtDecode DecodeRcvDtRec(std::span<const uint8_t> bytes) {
  TRcvDtDecode out;
  if (bytes.size() != kKeyRecordSize) {
    out.error = RcvDtError::kWrongSize;
    out.reason = "key record: " + std::to_string(bytes.size()) + " bytes, expected " +
                 std::to_string(kKeyRecordSize);
    return out;
  }
  TRcvDtRec rec;
  std::memcpy(&rec, bytes.data(), kKeyRecordSize);
  // The check's error and reason become the decode's; Rec stays zero unless the check passed.
  static_cast<RcvDtCheck&>(out) = CheckRcvDtRec(rec);
  if (out.ok()) {
    out.Rec = rec;
  }
  return out;
}

void EncodeRcvDtRec(const TRcvDtRec& rec, std::span<uint8_t, kKeyRecordSize> out) {
  // Encoding copies the record's bytes as they are, with no check.
  std::memcpy(out.data(), &rec, kKeyRecordSize);
}

}  // namespace qx
