// The texture manager's palettes: 256-colour tables that replace the colour
// table of an 8-bit image when it is loaded, so one sheet serves every team's
// colours. A palette number is an index into the list; an entry may be empty
// (a ".pal" file that was not found).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qx {

// 256 colours, each 0x00RRGGBB (in memory: blue, green, red, 0 as a DIB colour table).
struct TPalRecord {
  std::array<uint32_t, 256> Colours{};
};

class TPalList {
 public:
  // Appends a palette and returns its number.
  int32_t Add(const TPalRecord& record);
  // Appends an empty entry and returns its number.
  int32_t AddEmpty();
  // The palette of number N, or null when N is no index of the list or the entry is empty.
  const TPalRecord* Find(int32_t n) const;
  // True when N is an index of the list (the entry may be empty).
  bool IsIndex(int32_t n) const { return n >= 0 && static_cast<size_t>(n) < entries_.size(); }
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }

 private:
  std::vector<std::optional<TPalRecord>> entries_;
};

// A ".pal" file's colours: 3 bytes each (red, green, blue) from offset 10; a
// short file leaves the rest black.
TPalRecord PalRecordFromPalFile(std::span<const uint8_t> bytes);

// A palette file: 10 header bytes and 256 colours of 3 bytes.
inline constexpr size_t kPalFileBytes = 10 + 256 * 3;

}  // namespace qx
