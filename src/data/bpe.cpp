#include "data/bpe.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace qx {
namespace {

constexpr int kHashSlots = 8192;         // pair-count slots per block
constexpr int kMaxDistinctBytes = 200;   // a block ends at its 200th distinct byte value
constexpr int kStackBytes = 256;         // decoder stack; an acyclic table never needs more
constexpr std::uint8_t kMaxCount = 255;  // pair counts saturate

// Per-block state of the encoder. Kept whole per call so the codec may run on
// any thread.
class BlockEncoder {
 public:
  // Encodes source[pos..] into `out`, one block at a time, at least one block.
  void Encode(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& out) {
    std::size_t pos = 0;
    do {
      pos = Fill(source, pos);
      MakePairs();
      WriteBlock(out);
      ++stats_.blocks;
    } while (pos < source.size());
  }

  const BpeEncodeStats& Stats() const { return stats_; }

 private:
  // The slot of pair (a, b), which then holds that pair; -1 when every slot
  // holds another pair with a count (a crafted block can fill the table,
  // because a replaced pair keeps count 1 for ever).
  int Lookup(std::uint8_t a, std::uint8_t b) {
    int index = a ^ (b << 5);
    for (int probes = 0; probes < kHashSlots; ++probes) {
      if ((hash_left_[index] == a && hash_right_[index] == b) || count_[index] == 0) {
        hash_left_[index] = a;
        hash_right_[index] = b;
        return index;
      }
      index = (index + 1) & (kHashSlots - 1);
    }
    ++stats_.full_probes;
    return -1;
  }

  void Increase(std::uint8_t a, std::uint8_t b) {
    const int slot = Lookup(a, b);
    if (slot >= 0 && count_[slot] < kMaxCount) {
      ++count_[slot];
    }
  }

  void Decrease(std::uint8_t a, std::uint8_t b) {
    const int slot = Lookup(a, b);
    if (slot >= 0 && count_[slot] > 1) {
      --count_[slot];
    }
  }

  // Reads the block's bytes and counts their adjacent pairs; returns the new
  // input position.
  std::size_t Fill(std::span<const std::uint8_t> source, std::size_t pos) {
    count_.fill(0);
    for (int c = 0; c < 256; ++c) {
      left_code_[c] = static_cast<std::uint8_t>(c);
      right_code_[c] = 0;  // before pairs exist: 1 marks a value that occurs
    }
    size_ = 0;
    int used = 0;
    while (size_ < static_cast<int>(kBpeBlockBytes) && used < kMaxDistinctBytes &&
           pos < source.size()) {
      const std::uint8_t v = source[pos++];
      if (size_ > 0) {
        Increase(buffer_[size_ - 1], v);
      }
      buffer_[size_++] = v;
      if (right_code_[v] == 0) {
        right_code_[v] = 1;
        ++used;
      }
    }
    return pos;
  }

  // Replaces the most frequent pair by an unused code until no code is free
  // or no pair occurs three times.
  void MakePairs() {
    int code = 256;
    for (;;) {
      for (--code; code >= 0; --code) {
        if (left_code_[code] == code && right_code_[code] == 0) {
          break;
        }
      }
      if (code < 0) {
        return;
      }
      // The highest count wins; among equal counts the lowest slot.
      std::uint8_t best = 0;
      for (int i = 0; i < kHashSlots; ++i) {
        best = std::max(best, count_[i]);
      }
      if (best < 3) {
        return;
      }
      const int best_slot =
          static_cast<int>(std::find(count_.begin(), count_.end(), best) - count_.begin());
      const std::uint8_t left = hash_left_[best_slot];
      const std::uint8_t right = hash_right_[best_slot];
      const auto code_byte = static_cast<std::uint8_t>(code);
      Replace(left, right, code_byte);
      left_code_[code] = left;
      right_code_[code] = right;
      ++stats_.pair_codes;
      const int slot = Lookup(left, right);
      if (slot < 0) {
        return;  // the pair could not be marked as done: stop rather than pick it again
      }
      count_[slot] = 1;
    }
  }

  void Replace(std::uint8_t left, std::uint8_t right, std::uint8_t code) {
    const int old_size = size_ - 1;
    int w = 0;
    int r = 0;
    for (; r < old_size; ++r) {
      if (buffer_[r] == left && buffer_[r + 1] == right) {
        if (r > 0) {
          Decrease(buffer_[w - 1], left);
          Increase(buffer_[w - 1], code);
        }
        if (r < old_size - 1) {
          Decrease(right, buffer_[r + 2]);
          Increase(code, buffer_[r + 2]);
        }
        buffer_[w++] = code;
        ++r;
        --size_;
      } else {
        buffer_[w++] = buffer_[r];
      }
    }
    // The last byte. When the block's last pair was replaced, r is one past
    // the data; the spare byte at the end of the buffer keeps that read in
    // bounds and the byte lands past the new size anyway.
    buffer_[w] = buffer_[r];
  }

  void WriteEntry(std::vector<std::uint8_t>& out, int c) const {
    out.push_back(left_code_[c]);
    if (left_code_[c] != c) {
      out.push_back(right_code_[c]);
    }
  }

  void WriteBlock(std::vector<std::uint8_t>& out) const {
    int c = 0;
    while (c < 256) {
      int len;
      if (left_code_[c] == c) {
        // A run of literals is one count byte; the code after it rides along.
        len = 1;
        ++c;
        while (len < 127 && c < 256 && left_code_[c] == c) {
          ++len;
          ++c;
        }
        out.push_back(static_cast<std::uint8_t>(len + 127));
        len = 0;
        if (c == 256) {
          break;
        }
      } else {
        // A group of pair codes; a lone literal between two pair codes is
        // cheaper inside the group than as a run of its own.
        len = 0;
        ++c;
        while ((len < 127 && c < 256 && left_code_[c] != c) ||
               (len < 125 && c < 254 && left_code_[c + 1] != c + 1)) {
          ++len;
          ++c;
        }
        out.push_back(static_cast<std::uint8_t>(len));
        c -= len + 1;
      }
      for (int i = 0; i <= len; ++i) {
        WriteEntry(out, c);
        ++c;
      }
    }
    const auto n = static_cast<std::uint32_t>(size_);
    for (int shift = 0; shift < 32; shift += 8) {
      out.push_back(static_cast<std::uint8_t>(n >> shift));
    }
    out.insert(out.end(), buffer_.begin(), buffer_.begin() + size_);
  }

  // One spare byte past the block: see Replace.
  std::array<std::uint8_t, kBpeBlockBytes + 1> buffer_{};
  int size_ = 0;
  std::array<std::uint8_t, 256> left_code_{};
  std::array<std::uint8_t, 256> right_code_{};
  std::array<std::uint8_t, kHashSlots> hash_left_{};
  std::array<std::uint8_t, kHashSlots> hash_right_{};
  std::array<std::uint8_t, kHashSlots> count_{};
  BpeEncodeStats stats_;
};

// True when some pair code's expansion reaches itself. Literals (left[c] == c)
// end every path.
bool HasCycle(const std::array<std::uint8_t, 256>& left,
              const std::array<std::uint8_t, 256>& right) {
  // 0: not seen, 1: on the current path, 2: finished.
  std::array<std::uint8_t, 256> state{};
  // Explicit stack of (code, next child) so no recursion depth depends on input.
  std::array<std::uint16_t, 257> path{};
  std::array<std::uint8_t, 257> next_child{};
  for (int root = 0; root < 256; ++root) {
    if (state[root] != 0 || left[root] == root) {
      continue;
    }
    int depth = 0;
    path[0] = static_cast<std::uint16_t>(root);
    next_child[0] = 0;
    state[root] = 1;
    while (depth >= 0) {
      const int c = path[depth];
      if (next_child[depth] == 2) {
        state[c] = 2;
        --depth;
        continue;
      }
      const int child = next_child[depth]++ == 0 ? left[c] : right[c];
      if (left[child] == child || state[child] == 2) {
        continue;
      }
      if (state[child] == 1) {
        return true;
      }
      state[child] = 1;
      ++depth;  // at most 256 codes are ever on the path at once
      path[depth] = static_cast<std::uint16_t>(child);
      next_child[depth] = 0;
    }
  }
  return false;
}

}  // namespace

std::vector<std::uint8_t> BpeCompress(std::span<const std::uint8_t> source, BpeEncodeStats* stats) {
  std::vector<std::uint8_t> out;
  out.reserve(source.size() + source.size() / 32 + 16);
  // About 41 KB of tables: on the heap, so threads with small stacks may call this.
  auto encoder = std::make_unique<BlockEncoder>();
  encoder->Encode(source, out);
  if (stats != nullptr) {
    *stats = encoder->Stats();
  }
  return out;
}

const char* BpeErrorText(BpeError error) {
  switch (error) {
    case BpeError::kNone:
      return "no error";
    case BpeError::kTruncatedTable:
      return "packed data ends inside a pair table";
    case BpeError::kCodeOutOfRange:
      return "pair table names a code past 255";
    case BpeError::kCyclicPair:
      return "pair table holds a code that expands to itself";
    case BpeError::kTruncatedLength:
      return "packed data ends inside a block length";
    case BpeError::kLengthPastEnd:
      return "block length exceeds the packed data";
    case BpeError::kStackOverflow:
      return "pair codes nest deeper than 256";
    case BpeError::kBlockTooLong:
      return "a block expands past 8192 bytes";
    case BpeError::kTooLong:
      return "packed data expands past the expected size";
  }
  return "unknown error";
}

BpeResult BpeExpand(std::span<const std::uint8_t> source, std::size_t size_hint,
                    std::size_t max_size) {
  BpeResult result;
  if (size_hint > max_size) {
    result.error = BpeError::kTooLong;
    return result;
  }
  const auto fail = [&result](BpeError error) {
    result.bytes.clear();
    result.bytes.shrink_to_fit();
    result.error = error;
    return std::move(result);
  };

  std::vector<std::uint8_t>& out = result.bytes;
  out.resize(size_hint);
  std::size_t produced = 0;
  const std::size_t n = source.size();
  std::size_t pos = 0;
  std::array<std::uint8_t, 256> left{};
  std::array<std::uint8_t, 256> right{};
  std::array<std::uint8_t, kStackBytes> stack{};

  while (pos < n) {
    // Pair table.
    bool any_pair = false;
    for (int c = 0; c < 256; ++c) {
      left[c] = static_cast<std::uint8_t>(c);
      right[c] = 0;
    }
    int c = 0;
    unsigned count = source[pos++];
    for (;;) {
      if (count > 127) {
        c += static_cast<int>(count) - 127;
        count = 0;
        if (c > 256) {
          return fail(BpeError::kCodeOutOfRange);
        }
        if (c == 256) {
          break;
        }
      }
      if (c + static_cast<int>(count) > 255) {
        return fail(BpeError::kCodeOutOfRange);
      }
      for (unsigned i = 0; i <= count; ++i, ++c) {
        if (pos >= n) {
          return fail(BpeError::kTruncatedTable);
        }
        left[c] = source[pos++];
        if (left[c] != c) {
          if (pos >= n) {
            return fail(BpeError::kTruncatedTable);
          }
          right[c] = source[pos++];
          any_pair = true;
        }
      }
      if (c == 256) {
        break;
      }
      if (pos >= n) {
        return fail(BpeError::kTruncatedTable);
      }
      count = source[pos++];
    }
    if (any_pair && HasCycle(left, right)) {
      return fail(BpeError::kCyclicPair);
    }

    // Block length.
    if (n - pos < 4) {
      return fail(BpeError::kTruncatedLength);
    }
    const std::uint32_t length = static_cast<std::uint32_t>(source[pos]) |
                                 static_cast<std::uint32_t>(source[pos + 1]) << 8 |
                                 static_cast<std::uint32_t>(source[pos + 2]) << 16 |
                                 static_cast<std::uint32_t>(source[pos + 3]) << 24;
    pos += 4;
    if (length > n - pos) {
      return fail(BpeError::kLengthPastEnd);
    }

    // Expansion, left half first. The output limit of this block is the
    // smaller of the block cap and the caller's limit.
    const std::size_t block_limit = produced + kBpeBlockBytes;
    const std::size_t limit = std::min(block_limit, max_size);
    const BpeError limit_error =
        block_limit <= max_size ? BpeError::kBlockTooLong : BpeError::kTooLong;
    if (out.size() < limit) {
      out.resize(std::min(max_size, std::max(limit, out.size() * 2)));
    }
    std::uint8_t* const dest = out.data();
    const std::uint8_t* packed = source.data() + pos;
    const std::uint8_t* const packed_end = packed + length;
    int sp = 0;
    for (;;) {
      std::uint8_t code;
      if (sp > 0) {
        code = stack[--sp];
      } else if (packed != packed_end) {
        code = *packed++;
      } else {
        break;
      }
      if (left[code] == code) {
        if (produced == limit) {
          return fail(limit_error);
        }
        dest[produced++] = code;
      } else {
        if (sp > kStackBytes - 2) {
          return fail(BpeError::kStackOverflow);
        }
        stack[sp++] = right[code];
        stack[sp++] = left[code];
      }
    }
    pos += length;
  }

  // What was produced, then zeros up to the hint: `out` only ever grew by
  // value-initialised bytes, and nothing was written past `produced`.
  out.resize(std::max(size_hint, produced));
  return result;
}

}  // namespace qx
