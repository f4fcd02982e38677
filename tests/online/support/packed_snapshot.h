// Packed snapshots of a chosen size for the tests of the snapshot message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx::test {

// A valid (all-zero) snapshot packed into exactly `target` bytes: its bytes
// packed in two parts, then empty blocks, split where the padding fits.
// Empty when no split fits.
std::vector<uint8_t> PackedSnapshotOf(size_t target);

}  // namespace qx::test
