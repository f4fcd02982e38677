/*
 * Appends palettes, or empty entries for missing files, to one list whose indexes are the palette
 * numbers, and builds a colour table from a palette file's bytes.
 */
#include "graphics/pal_list.h"

namespace qx {

int32_t TPalList::Add(const TPalRecord& record) {
  entries_.emplace_back(record);
  return Count() - 1;
}

int32_t TPalList::AddEmpty() {
  entries_.emplace_back(std::nullopt);
  return Count() - 1;
}

const TPalRecord* TPalList::Find(int32_t n) const {
  if (!IsIndex(n) || !entries_[n].has_value())
    return nullptr;
  return &*entries_[n];
}

TPalRecord PalRecordFromPalFile(std::span<const uint8_t> bytes) {
  TPalRecord record;
  for (size_t i = 0; i < 256; ++i) {
    // Colour i starts after the 10 header bytes, 3 bytes apart: colour 2 starts at offset 16.
    const size_t at = 10 + 3 * i;
    auto byte = [&](size_t k) -> uint32_t { return at + k < bytes.size() ? bytes[at + k] : 0; };
    // A byte past the end of a short file reads as 0, so colours the file lacks come out black.
    record.Colours[i] = (byte(0) << 16) | (byte(1) << 8) | byte(2);
  }
  return record;
}

}  // namespace qx
