/*
 * Builds the tuning-constant block from section/key/value rows. Each row's key is looked up in
 * ConstKeys, which gives the byte offset of its slot in the block. A flag key takes 0 or 1 in one
 * byte. Any other key is read as a signed 32-bit value and checked in turn: a positive floor for
 * divisor keys, the key's own range, a floor for BWGRV and the hurt-box byte limits. It is then
 * copied as four bytes at its offset. seen, passed to Once, refuses duplicate rows, and the pass
 * after the loop refuses absent keys.
 */
#include "const_source.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "data/data_ranges.h"
#include "data/glb_const_keys.h"

namespace qxdata {

namespace {

// A bouncing ball falls at BWGRV per frame; below this it bounces on too long.
constexpr int64_t kMinBounceGravity = 4;

// The default hurt box is copied into a frame's signed offset bytes and
// unsigned size bytes; a value that does not fit them would wrap.
struct ByteRange {
  const char* name;
  int64_t lo;
  int64_t hi;
};
// Applied only to keys of section QXDAM; a DEFKURAIW of 300 is refused because it cannot fit the
// 0..255 size byte.
constexpr ByteRange kHurtBoxBytes[] = {{"DEFKURAIX", -128, 127},
                                       {"DEFKURAIY", -128, 127},
                                       {"DEFKURAIW", 0, 255},
                                       {"DEFKURAIH", 0, 255}};

}  // namespace

qx::TQXConstBlock BuildConstBlock(const TextTable& table) {
  qx::TQXConstBlock block{};
  // Writes go through this byte view, so each key lands at its Offset whatever the block's member
  // layout.
  auto* bytes = reinterpret_cast<uint8_t*>(&block);
  std::vector<int> seen(qx::ConstKeys.size(), 0);
  const int c_section = table.Column("section");
  const int c_key = table.Column("key");
  const int c_value = table.Column("value");
  for (const TableRow& row : table.Rows()) {
    const std::string& section = row.cells[static_cast<size_t>(c_section)];
    const std::string& name = row.cells[static_cast<size_t>(c_key)];
    // size() marks "not found". A match needs both section and name, so one name may appear in
    // several sections.
    size_t index = qx::ConstKeys.size();
    for (size_t i = 0; i < qx::ConstKeys.size(); ++i) {
      if (section == qx::ConstKeys[i].Section && name == qx::ConstKeys[i].Name) {
        index = i;
        break;
      }
    }
    if (index == qx::ConstKeys.size()) {
      table.Fail(row, "unknown key " + section + "." + name);
    }
    table.Once(row, seen[index], "key " + section + "." + name);
    const qx::TConstKey& key = qx::ConstKeys[index];
    if (key.Flag) {
      // A flag fills a single byte, not four, and skips every numeric check below.
      bytes[key.Offset] = static_cast<uint8_t>(table.Int(row, c_value, 0, 1));
      continue;
    }
    // Divisor keys must be at least 1 so that no division in the match is by zero or by a
    // negative. Other keys only need to fit int32.
    const int64_t lo = qx::IsDivisorKey(key) ? 1 : std::numeric_limits<int32_t>::min();
    const int64_t value = table.Int(row, c_value, std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max());
    if (value < lo) {
      table.Fail(row, name + " is a divisor of the match and must be positive");
    }
    const qx::TValueRange range = qx::ConstKeyRange(key);
    if (!range.Holds(value)) {
      table.Fail(row, name + " " + std::to_string(value) + " is outside " +
                          std::to_string(range.Lo) + ".." + std::to_string(range.Hi) +
                          ", where the match's arithmetic stays safe");
    }
    // This floor is checked in addition to BWGRV's range from ConstKeyRange.
    if (std::strcmp(key.Name, "BWGRV") == 0 && value < kMinBounceGravity) {
      table.Fail(
          row, "BWGRV below " + std::to_string(kMinBounceGravity) + " keeps a loose ball bouncing");
    }
    for (const ByteRange& r : kHurtBoxBytes) {
      if (section == "QXDAM" && name == r.name && (value < r.lo || value > r.hi)) {
        table.Fail(row, name + " " + std::to_string(value) +
                            " does not fit the frame's hurt-box byte (" + std::to_string(r.lo) +
                            ".." + std::to_string(r.hi) + ")");
      }
    }
    const auto v = static_cast<int32_t>(value);
    // Four bytes at Offset, in the host's byte order.
    std::memcpy(bytes + key.Offset, &v, sizeof v);
  }
  for (size_t i = 0; i < qx::ConstKeys.size(); ++i) {
    if (seen[i] == 0) {
      table.Fail(std::string("key ") + qx::ConstKeys[i].Section + "." + qx::ConstKeys[i].Name +
                 " is missing");
    }
  }
  return block;
}

}  // namespace qxdata
