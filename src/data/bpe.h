// Byte-pair encoding: the packing of archive members, of the snapshot and
// rosters that peers exchange, and of the player and team record files.
//
// A packed stream is a series of blocks; each block is a pair table (which
// byte values stand for a pair of other values), a 32-bit little-endian count
// N and N packed bytes. The encoder is deterministic: the same input gives the
// same bytes on every build, because peers and data files rely on that.
//
// Packed streams arrive from files players swap and from peers, so the decoder
// trusts nothing: any malformed stream is refused as a whole, never half-used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/outcome.h"

namespace qx {

// Most input bytes the encoder puts in one block, and so the most output bytes
// one block may expand to.
inline constexpr std::size_t kBpeBlockBytes = 8192;

// What the encoder met on its way (for tests and benchmarks).
struct BpeEncodeStats {
  std::size_t blocks = 0;       // blocks written
  std::size_t pair_codes = 0;   // pair codes made, over all blocks
  std::size_t full_probes = 0;  // pair lookups that found every hash slot taken
};

// Encodes `source` whole. Always at least one block (an empty input gives the
// eight bytes FE 7F FE FF 00 00 00 00). Incompressible input grows a little,
// so callers with a size limit on the packed bytes must check it.
std::vector<std::uint8_t> BpeCompress(std::span<const std::uint8_t> source,
                                      BpeEncodeStats* stats = nullptr);

// Why a packed stream was refused.
enum class BpeError : std::uint8_t {
  kNone = 0,
  kTruncatedTable,   // the stream ends inside a pair table
  kCodeOutOfRange,   // a table group runs the code counter past 255
  kCyclicPair,       // a pair code whose expansion contains itself
  kTruncatedLength,  // the stream ends inside a block's 32-bit count
  kLengthPastEnd,    // a block's count exceeds the bytes left in the stream
  kStackOverflow,    // expansion needs more than 256 stacked codes
  kBlockTooLong,     // one block expands to more than kBpeBlockBytes
  kTooLong,          // the whole stream expands past the caller's limit
};

// A short English reason for logs and tools ("pair table cut short", ...).
const char* BpeErrorText(BpeError error);

// The expanded bytes, or the error and BpeErrorText(error) as reason.
struct BpeResult : platform::Outcome<BpeError> {
  std::vector<std::uint8_t> bytes;  // empty unless ok()
};

// Decodes every block of `source`. On success `bytes` holds
// max(size_hint, bytes produced) bytes: what was produced, then zeros, so a
// short stream gives the same bytes on every peer. A stream that would produce
// more than `max_size` bytes is refused (callers pass the exact size they
// expect, e.g. the snapshot's size, as both hint and limit). A hint above the
// limit is refused as kTooLong. Safe on any input; runs in time linear in
// the bytes produced.
BpeResult BpeExpand(std::span<const std::uint8_t> source, std::size_t size_hint,
                    std::size_t max_size);

// As BpeExpand, but a stream that would produce more than `max_size` bytes
// gives its first `max_size` bytes: decoding stops there, so a longer stream
// costs no more output than that, and damage past the cut is not seen.
BpeResult BpeExpandPrefix(std::span<const std::uint8_t> source, std::size_t size_hint,
                          std::size_t max_size);

}  // namespace qx
