/*
 * Builds an all-zero snapshot packed into an exact byte length by packing it in two parts and
 * padding with packed empty blocks.
 */
#include "online/support/packed_snapshot.h"

#include <span>

#include "data/bpe.h"
#include "match/snapshot.h"

namespace qx::test {

std::vector<uint8_t> PackedSnapshotOf(size_t target) {
  const std::vector<uint8_t> raw(sizeof(TQXSnapshot), 0);
  const std::vector<uint8_t> empty_block = BpeCompress({});
  // Each split point is tried in turn, and the first one that reaches the target exactly is
  // returned.
  for (size_t split = 1; split < raw.size(); ++split) {
    std::vector<uint8_t> packed = BpeCompress(std::span(raw).first(split));
    const std::vector<uint8_t> tail = BpeCompress(std::span(raw).subspan(split));
    packed.insert(packed.end(), tail.begin(), tail.end());
    // Skips splits that are already too long, or whose shortfall is not a whole number of empty
    // blocks.
    if (packed.size() > target || (target - packed.size()) % empty_block.size() != 0)
      continue;
    while (packed.size() < target)
      packed.insert(packed.end(), empty_block.begin(), empty_block.end());
    return packed;
  }
  return {};
}

}  // namespace qx::test
