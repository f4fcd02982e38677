#include "data/game_record.h"

#include <span>

#include "data/bpe.h"
#include "data/game_text.h"

namespace qx {

void SetNameText(char (&name)[64], std::string_view text) {
  // Whole characters only: a Shift-JIS lead byte takes its trail byte with it.
  const std::string_view kept = Cp932Prefix(text, sizeof(name) - 1);
  std::memset(name, 0, sizeof(name));
  std::memcpy(name, kept.data(), kept.size());
}

std::vector<uint8_t> PackedRecord(const TQXGameRecord& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  return BpeCompress(std::span<const uint8_t>(bytes, sizeof(record)));
}

}  // namespace qx
