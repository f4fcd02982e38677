// The names, offsets, defaults and descriptions of every tuning constant, in
// block order: the defaults of a fresh block, and the keys of the developer
// edition's ini exchange.
#pragma once

#include <array>
#include <cstdint>

namespace qx {

struct TConstKey {
  const char* Section;      // ini section, e.g. "QXJP"
  const char* Name;         // key, e.g. "GRV"
  std::uint16_t Offset;     // byte offset in TQXConstBlock
  std::int32_t Default;     // value of a fresh block
  bool Flag;                // one byte (0 off, 1 on) instead of a 32-bit integer
  const char* Description;  // ini comment of the key
};

struct TConstSection {
  const char* Name;         // ini section
  const char* Description;  // ini comment of the section
  std::uint16_t FirstKey;   // index into ConstKeys
  std::uint16_t KeyCount;
};

extern const std::array<TConstKey, 249> ConstKeys;
extern const std::array<TConstSection, 13> ConstSections;

// The keys the match divides by or takes as frame intervals (the jump and
// bounce gravities, FCTOVEKMAG, the position and dash intervals): a block in
// which any of them is not positive is refused, by the loader and by the
// tools that build the block.
bool IsDivisorKey(const TConstKey& key);

}  // namespace qx
