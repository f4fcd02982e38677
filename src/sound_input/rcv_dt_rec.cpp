#include "sound_input/rcv_dt_rec.h"

#include <cstring>

#include "sound_input/key_word.h"

namespace qx {

std::string CheckRcvDtRec(const TRcvDtRec& rec) {
  if (rec.Hash > kRcvHashMax && rec.Hash != kRcvHashResync) {
    return "key record: hash byte " + std::to_string(rec.Hash) + " out of range";
  }
  for (int k = 0; k < kRcvInputCount; ++k) {
    const TKeyWord w = UnpackKey(rec.Inputs[k]);
    const bool up_down = (w & (kKeyUp | kKeyDown)) == (kKeyUp | kKeyDown);
    const bool left_right = (w & (kKeyLeft | kKeyRight)) == (kKeyLeft | kKeyRight);
    if (up_down || left_right) {
      return "key record: input " + std::to_string(k) + " holds opposite directions";
    }
  }
  for (const uint8_t b : rec.Unused) {
    if (b != 0) {
      return "key record: unused bytes are not zero";
    }
  }
  return {};
}

std::optional<TRcvDtRec> DecodeRcvDtRec(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() != kRcvDtRecSize) {
    if (error != nullptr) {
      *error = "key record: " + std::to_string(bytes.size()) + " bytes, expected " +
               std::to_string(kRcvDtRecSize);
    }
    return std::nullopt;
  }
  TRcvDtRec rec;
  std::memcpy(&rec, bytes.data(), kRcvDtRecSize);
  std::string why = CheckRcvDtRec(rec);
  if (!why.empty()) {
    if (error != nullptr) {
      *error = std::move(why);
    }
    return std::nullopt;
  }
  return rec;
}

void EncodeRcvDtRec(const TRcvDtRec& rec, std::span<uint8_t, kRcvDtRecSize> out) {
  std::memcpy(out.data(), &rec, kRcvDtRecSize);
}

}  // namespace qx
