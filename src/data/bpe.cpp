#include "data/bpe.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace qx {
namespace {

constexpr int kHashSlots = 8192;      // pair-count slots per block
constexpr int kPairs = 256 * 256;     // every pair of byte values
constexpr std::int16_t kNoSlot = -1;  // a pair without a slot
constexpr int kBitsPerWord = 64;
constexpr int kUsedWords = kHashSlots / kBitsPerWord;
constexpr int kMaxDistinctBytes = 200;     // a block ends at its 200th distinct byte value
constexpr int kStackBytes = 256;           // decoder stack; an acyclic table never needs more
constexpr std::uint8_t kMaxCount = 255;    // pair counts saturate
constexpr std::uint8_t kMinPairCount = 3;  // a pair that occurs fewer times stays as it is
constexpr int kWordBytes = 8;              // bytes the pair search looks at in one step
constexpr int kShortMove = 16;             // moves up to this long go byte by byte
// The decoder sets aside room for up to this much output at once (address
// space only until written); past it, the output grows as blocks arrive.
constexpr std::size_t kEagerReserve = 1024 * 1024;

// Per-block state of the encoder. One per thread, so the codec may run on any
// thread.
class BlockEncoder {
 public:
  // Encodes source[pos..] into `out`, one block at a time, at least one block.
  void Encode(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& out) {
    stats_ = {};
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
  // The slot that holds pair (a, b) with a count, or -1. A pair keeps its
  // slot for the rest of the block once counted (a replaced pair keeps count
  // 1), so the pair-to-slot index finds it without walking the probe chain.
  int Find(std::uint8_t a, std::uint8_t b) const { return slot_of_[PairIndex(a, b)]; }

  // The slot of pair (a, b), giving it the first free slot of its probe
  // chain when it has none; -1 when every slot holds another pair (a
  // crafted block can fill the table). Slot numbers decide ties between
  // equal counts, so a pair lands where walking the chain would put it.
  int Claim(std::uint8_t a, std::uint8_t b) {
    const int found = Find(a, b);
    if (found >= 0) {
      return found;
    }
    const int slot = FirstFree(a ^ (b << 5));
    if (slot < 0) {
      ++stats_.full_probes;
      return -1;
    }
    hash_left_[slot] = a;
    hash_right_[slot] = b;
    slot_of_[PairIndex(a, b)] = static_cast<std::int16_t>(slot);
    claimed_.push_back(static_cast<std::uint16_t>(PairIndex(a, b)));
    used_[slot / kBitsPerWord] |= std::uint64_t{1} << (slot % kBitsPerWord);
    return slot;
  }

  // The first slot without a pair at or after `start`, wrapping round; -1 when full.
  int FirstFree(int start) const {
    int word = start / kBitsPerWord;
    std::uint64_t free_bits = ~used_[word] & (~std::uint64_t{0} << (start % kBitsPerWord));
    for (int step = 0; step <= kUsedWords; ++step) {
      if (free_bits != 0) {
        return word * kBitsPerWord + std::countr_zero(free_bits);
      }
      word = (word + 1) % kUsedWords;
      free_bits = ~used_[word];
    }
    return -1;
  }

  static int PairIndex(std::uint8_t a, std::uint8_t b) { return (a << 8) | b; }

  // Every count change goes through here, so the highest count is known
  // without a pass over the slots: top_count_ never falls below any slot's
  // count (BestSlot lowers it when no slot holds it any more).
  void SetCount(int slot, std::uint8_t count) {
    count_[slot] = count;
    if (count > top_count_) {
      top_count_ = count;
    }
  }

  // The lowest slot of the highest count, or -1 when no pair occurs
  // kMinPairCount times.
  int BestSlot() {
    if (top_count_ < kMinPairCount) {
      return -1;
    }
    const void* found = std::memchr(count_.data(), top_count_, kHashSlots);
    if (found == nullptr) {
      // The top count has gone: one pass finds the highest that is left.
      top_count_ = *std::max_element(count_.begin(), count_.end());
      if (top_count_ < kMinPairCount) {
        return -1;
      }
      found = std::memchr(count_.data(), top_count_, kHashSlots);
    }
    return static_cast<int>(static_cast<const std::uint8_t*>(found) - count_.data());
  }

  void Increase(std::uint8_t a, std::uint8_t b) {
    const int slot = Claim(a, b);
    if (slot >= 0 && count_[slot] < kMaxCount) {
      SetCount(slot, static_cast<std::uint8_t>(count_[slot] + 1));
    }
  }

  // As `times` calls of Increase.
  void IncreaseBy(std::uint8_t a, std::uint8_t b, int times) {
    const int slot = Claim(a, b);
    if (slot < 0) {
      stats_.full_probes += static_cast<std::size_t>(times - 1);  // Claim counted one
      return;
    }
    SetCount(slot, static_cast<std::uint8_t>(std::min(int{kMaxCount}, count_[slot] + times)));
  }

  void Decrease(std::uint8_t a, std::uint8_t b) {
    // A pair never counted has nothing to take away; a full table still
    // counts the lookup that found no room, as a chain walk would have.
    const int slot = Find(a, b);
    if (slot < 0) {
      if (FirstFree(a ^ (b << 5)) < 0) {
        ++stats_.full_probes;
      }
      return;
    }
    if (count_[slot] > 1) {
      SetCount(slot, static_cast<std::uint8_t>(count_[slot] - 1));
    }
  }

  // As `times` calls of Decrease.
  void DecreaseBy(std::uint8_t a, std::uint8_t b, int times) {
    const int slot = Find(a, b);
    if (slot < 0) {
      if (FirstFree(a ^ (b << 5)) < 0) {
        stats_.full_probes += static_cast<std::size_t>(times);
      }
      return;
    }
    if (count_[slot] > 1) {
      SetCount(slot, static_cast<std::uint8_t>(std::max(1, count_[slot] - times)));
    }
  }

  // Reads the block's bytes and counts their adjacent pairs; returns the new
  // input position.
  std::size_t Fill(std::span<const std::uint8_t> source, std::size_t pos) {
    // The last block's pairs leave the index; the rest of it is already empty.
    for (const std::uint16_t pair : claimed_) {
      slot_of_[pair] = kNoSlot;
    }
    claimed_.clear();
    count_.fill(0);
    used_.fill(0);
    top_count_ = 0;
    for (int c = 0; c < 256; ++c) {
      left_code_[c] = static_cast<std::uint8_t>(c);
      right_code_[c] = 0;  // before pairs exist: 1 marks a value that occurs
    }
    size_ = 0;
    int used = 0;
    while (size_ < static_cast<int>(kBpeBlockBytes) && used < kMaxDistinctBytes &&
           pos < source.size()) {
      // A run of one value is counted at once: its first byte pairs with the
      // byte before it, every other byte with the one before it in the run.
      const std::uint8_t v = source[pos];
      std::size_t limit = std::min(source.size() - pos, kBpeBlockBytes - size_);
      if (right_code_[v] == 0) {
        right_code_[v] = 1;
        ++used;
        if (used == kMaxDistinctBytes) {
          limit = 1;  // the block ends at this byte
        }
      }
      std::size_t run = 1;
      while (run < limit && source[pos + run] == v) {
        ++run;
      }
      if (size_ > 0) {
        Increase(buffer_[size_ - 1], v);
      }
      if (run > 1) {
        IncreaseBy(v, v, static_cast<int>(run - 1));
      }
      std::memset(&buffer_[size_], v, run);
      size_ += static_cast<int>(run);
      pos += run;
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
      const int best_slot = BestSlot();
      if (best_slot < 0) {
        return;
      }
      const std::uint8_t left = hash_left_[best_slot];
      const std::uint8_t right = hash_right_[best_slot];
      const auto code_byte = static_cast<std::uint8_t>(code);
      Replace(left, right, code_byte);
      left_code_[code] = left;
      right_code_[code] = right;
      ++stats_.pair_codes;
      // The pair is done: it keeps count 1, so it is never picked again.
      SetCount(best_slot, 1);
    }
  }

  void Replace(std::uint8_t left, std::uint8_t right, std::uint8_t code) {
    // Pairs start at 0 .. old_size - 1. Bytes move down over replaced pairs
    // (w <= r throughout); the search jumps from one run of pairs to the next.
    const int old_size = size_ - 1;
    int w = 0;
    int r = 0;
    while (r < old_size) {
      const int hit = FindPair(r, old_size, left, right);
      MoveDown(w, r, hit - r);
      w += hit - r;
      r = hit;
      if (r >= old_size) {
        break;
      }
      int run = 1;
      while (r + 2 * run < old_size && buffer_[r + 2 * run] == left &&
             buffer_[r + 2 * run + 1] == right) {
        ++run;
      }
      const int last = r + 2 * (run - 1);
      if (r > 0) {
        Decrease(buffer_[w - 1], left);
        Increase(buffer_[w - 1], code);
      }
      if (run > 1) {
        CountInsideRun(left, right, code, run);
      }
      if (last < old_size - 1) {
        Decrease(right, buffer_[last + 2]);
        Increase(code, buffer_[last + 2]);
      }
      std::memset(&buffer_[w], code, static_cast<std::size_t>(run));
      w += run;
      r += 2 * run;
      size_ -= run;
    }
    // The last byte. When the block's last pair was replaced, r is one past
    // the data; the spare bytes at the end of the buffer keep that read in
    // bounds and the byte lands past the new size anyway.
    buffer_[w] = buffer_[r];
  }

  // The count changes inside a run of `run` pairs (left, right) one after
  // another. Between each two, replaced one by one, (right, left) goes down
  // once, (code, left) up and then down again, and (code, code) up once.
  // Changes to different pairs do not depend on each other and the code
  // occurs nowhere else in the block, so each pair changes here as often
  // and in the same order as one by one, and the pairs claim their slots
  // in the same order.
  void CountInsideRun(std::uint8_t left, std::uint8_t right, std::uint8_t code, int run) {
    const int between = run - 1;
    DecreaseBy(right, left, between);
    const int slot = Claim(code, left);
    if (slot < 0) {
      // Every one of the lookups found the table full; Claim counted one.
      stats_.full_probes += static_cast<std::size_t>(2 * between - 1);
    } else {
      int count = count_[slot];
      for (int i = 0; i < between; ++i) {
        count = std::min(count + 1, int{kMaxCount});
        count = count > 1 ? count - 1 : count;
      }
      SetCount(slot, static_cast<std::uint8_t>(count));
    }
    IncreaseBy(code, code, between);
  }

  // The first position in from .. to - 1 where (left, right) starts, or `to`.
  // Eight positions are tried at once: a word of the bytes at i and a word
  // of the bytes at i + 1 give a zero byte where both match (little-endian
  // words; the spare bytes keep the reads in bounds).
  int FindPair(int from, int to, std::uint8_t left, std::uint8_t right) const {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    int i = from;
    if constexpr (std::endian::native == std::endian::little) {
      const std::uint64_t lefts = kOnes * left;
      const std::uint64_t rights = kOnes * right;
      for (; i < to; i += kWordBytes) {
        std::uint64_t at_i;
        std::uint64_t at_next;
        std::memcpy(&at_i, &buffer_[i], kWordBytes);
        std::memcpy(&at_next, &buffer_[i + 1], kWordBytes);
        const std::uint64_t v = (at_i ^ lefts) | (at_next ^ rights);
        // The lowest flagged byte is the first zero byte (flags above it may be false).
        const std::uint64_t zero = (v - kOnes) & ~v & kHighs;
        if (zero != 0) {
          return std::min(to, i + std::countr_zero(zero) / 8);
        }
      }
      return to;
    }
    for (; i < to; ++i) {
      if (buffer_[i] == left && buffer_[i + 1] == right) {
        return i;
      }
    }
    return to;
  }

  // Moves n bytes from r down to w (w <= r); the gaps between pairs are mostly short.
  void MoveDown(int w, int r, int n) {
    if (w == r) {
      return;
    }
    if (n > kShortMove) {
      std::memmove(&buffer_[w], &buffer_[r], static_cast<std::size_t>(n));
      return;
    }
    for (int i = 0; i < n; ++i) {
      buffer_[w + i] = buffer_[r + i];
    }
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

  // Spare bytes past the block: see Replace and FindPair.
  std::array<std::uint8_t, kBpeBlockBytes + kWordBytes + 1> buffer_{};
  int size_ = 0;
  std::array<std::uint8_t, 256> left_code_{};
  std::array<std::uint8_t, 256> right_code_{};
  std::array<std::uint8_t, kHashSlots> hash_left_{};
  std::array<std::uint8_t, kHashSlots> hash_right_{};
  std::array<std::uint8_t, kHashSlots> count_{};
  // Which slot holds each pair (a << 8 | b), kNoSlot for none; and which
  // slots hold a pair, one bit each.
  std::array<std::int16_t, kPairs> slot_of_ = [] {
    std::array<std::int16_t, kPairs> none;
    none.fill(kNoSlot);
    return none;
  }();
  std::array<std::uint64_t, kUsedWords> used_{};
  // The pairs given a slot in this block, so the next one empties only those.
  std::vector<std::uint16_t> claimed_;
  // At or above the highest count any slot holds.
  std::uint8_t top_count_ = 0;
  BpeEncodeStats stats_;
};

// One block's pair table as the decoder uses it. A code c with left[c] == c
// is a literal that stands for itself; any other code stands for the pair
// (left[c], right[c]).
struct CodeTable {
  std::array<std::uint8_t, 256> left{};
  std::array<std::uint8_t, 256> right{};
  // Of pair codes only (a literal is 1 byte and pushes nothing):
  // how many bytes each expands to (saturated at kLengthCap), and the deepest
  // decoder stack from which it still expands without overflowing it
  // (negative when not even an empty stack is enough).
  std::array<std::uint32_t, 256> length{};
  std::array<std::int16_t, 256> stack_room{};

  bool IsLiteral(int c) const { return left[c] == c; }
  std::uint32_t Length(int c) const { return IsLiteral(c) ? 1 : length[c]; }
  std::int16_t StackRoom(int c) const;
};

// Above any block's output: a code this long cannot fit, whatever the limit.
constexpr std::uint32_t kLengthCap = 1u << 30;
// Stack room of a literal: it pushes nothing.
constexpr std::int16_t kLiteralRoom = 1024;
// A pair pushes two codes onto a stack of kStackBytes only while it holds at
// most this many.
constexpr std::int16_t kPairRoom = kStackBytes - 2;

std::int16_t CodeTable::StackRoom(int c) const {
  return IsLiteral(c) ? kLiteralRoom : stack_room[c];
}

// Sets every code to a literal.
void ResetTable(CodeTable& t) {
  for (int c = 0; c < 256; ++c) {
    t.left[c] = static_cast<std::uint8_t>(c);
    t.right[c] = 0;
  }
}

// Fills in length and stack_room of pair code c from its two halves.
void MeasurePair(CodeTable& t, int c) {
  const int l = t.left[c];
  const int r = t.right[c];
  t.length[c] = std::min(kLengthCap, t.Length(l) + t.Length(r));
  // Expanding c at stack depth s pushes both halves; the left one expands at
  // s + 1 and the right one, once the left is done, at s.
  t.stack_room[c] =
      std::min({kPairRoom, static_cast<std::int16_t>(t.StackRoom(l) - 1), t.StackRoom(r)});
}

// Measures every pair code, children before parents. False when some pair
// code's expansion reaches itself. Literals end every path.
bool MeasureCodes(CodeTable& t) {
  // 0: not seen, 1: on the current path, 2: finished.
  std::array<std::uint8_t, 256> state{};
  // Explicit stack of (code, next child) so no recursion depth depends on input.
  std::array<std::uint16_t, 257> path{};
  std::array<std::uint8_t, 257> next_child{};
  for (int root = 0; root < 256; ++root) {
    if (state[root] != 0 || t.left[root] == root) {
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
        MeasurePair(t, c);
        --depth;
        continue;
      }
      const int child = next_child[depth]++ == 0 ? t.left[c] : t.right[c];
      if (t.left[child] == child || state[child] == 2) {
        continue;
      }
      if (state[child] == 1) {
        return false;
      }
      state[child] = 1;
      ++depth;  // at most 256 codes are ever on the path at once
      path[depth] = static_cast<std::uint16_t>(child);
      next_child[depth] = 0;
    }
  }
  return true;
}

// Spare bytes past the output limit: short copies move 16 bytes at once.
constexpr std::size_t kCopySlack = 16;

// Copies n bytes that were written earlier in the same output (src + n <=
// dst). Short runs copy 16 bytes, read whole before any is written; the bytes
// past n are overwritten later or cleared at the end.
inline void CopyEarlier(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  if (n <= kCopySlack) {
    std::uint8_t chunk[kCopySlack];
    std::memcpy(chunk, src, kCopySlack);
    std::memcpy(dst, chunk, kCopySlack);
  } else {
    std::memcpy(dst, src, n);
  }
}

// Expands one block. Well-formed codes take the fast road: a code's bytes are
// walked pair by pair the first time it occurs in the block and copied from
// that first place afterwards. A code that would not fit (too long for the
// limit, or nested too deep for the stack) is walked byte by byte instead, so
// that the refusal is the very one the walk meets first.
class BlockExpander {
 public:
  BlockExpander(const CodeTable& table, std::uint8_t* dest, std::size_t produced, std::size_t limit,
                BpeError limit_error)
      : t_(table),
        dest_(dest),
        produced_(produced),
        start_(produced),
        limit_(limit),
        limit_error_(limit_error) {
    first_.fill(kNotYet);
  }

  BpeError Expand(std::span<const std::uint8_t> packed) {
    for (const std::uint8_t code : packed) {
      if (t_.IsLiteral(code)) {
        if (produced_ == limit_) {
          return limit_error_;
        }
        dest_[produced_++] = code;
      } else if (t_.length[code] <= limit_ - produced_ && t_.stack_room[code] >= 0) {
        produced_ = Emit(code, produced_);
      } else {
        const BpeError error = Walk(code);
        if (error != BpeError::kNone) {
          return error;
        }
      }
    }
    return BpeError::kNone;
  }

  std::size_t Produced() const { return produced_; }

 private:
  // first_ holds offsets from the block's start: a block is at most
  // kBpeBlockBytes long.
  static constexpr std::uint16_t kNotYet = UINT16_MAX;
  static_assert(kBpeBlockBytes < kNotYet);

  // Writes code's bytes at `at` and returns the position after them. Codes
  // met for the first time remember where they were written. The recursion
  // follows one path of an acyclic table: at most 256 deep.
  std::size_t Emit(std::uint8_t code, std::size_t at) {
    if (t_.IsLiteral(code)) {
      dest_[at] = code;
      return at + 1;
    }
    if (first_[code] != kNotYet) {
      const std::uint32_t n = t_.length[code];
      CopyEarlier(dest_ + at, dest_ + start_ + first_[code], n);
      return at + n;
    }
    const std::size_t end = Emit(t_.right[code], Emit(t_.left[code], at));
    first_[code] = static_cast<std::uint16_t>(at - start_);
    return end;
  }

  // Byte by byte with the decoder stack, left half first, for a code that
  // does not fit: stops at the first limit or stack overflow met.
  BpeError Walk(std::uint8_t code) {
    std::array<std::uint8_t, kStackBytes> stack;
    int sp = 0;
    for (;;) {
      if (t_.left[code] == code) {
        if (produced_ == limit_) {
          return limit_error_;
        }
        dest_[produced_++] = code;
      } else {
        if (sp > kStackBytes - 2) {
          return BpeError::kStackOverflow;
        }
        stack[sp++] = t_.right[code];
        stack[sp++] = t_.left[code];
      }
      if (sp == 0) {
        return BpeError::kNone;
      }
      code = stack[--sp];
    }
  }

  const CodeTable& t_;
  std::uint8_t* const dest_;
  std::size_t produced_;
  const std::size_t start_;
  const std::size_t limit_;
  const BpeError limit_error_;
  std::array<std::uint16_t, 256> first_;
};

}  // namespace

std::vector<std::uint8_t> BpeCompress(std::span<const std::uint8_t> source, BpeEncodeStats* stats) {
  std::vector<std::uint8_t> out;
  out.reserve(source.size() + source.size() / 32 + 16);
  // About 170 KB of tables: on the heap, so threads with small stacks may call
  // this, and made once per thread that packs, so a call does not pay for
  // fresh pages (each block starts from a clean state of its own).
  thread_local std::unique_ptr<BlockEncoder> encoder;
  if (encoder == nullptr) {
    encoder = std::make_unique<BlockEncoder>();
  }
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

namespace {

// What the decoder does on reaching the caller's limit.
enum class BpeOverflow : std::uint8_t { kRefuse, kKeepPrefix };

BpeResult Expand(std::span<const std::uint8_t> source, std::size_t size_hint, std::size_t max_size,
                 BpeOverflow overflow) {
  BpeResult result;
  const auto fail = [&result](BpeError error) {
    result.bytes.clear();
    result.bytes.shrink_to_fit();
    result.error = error;
    result.reason = BpeErrorText(error);
    return std::move(result);
  };
  if (size_hint > max_size) {
    return fail(BpeError::kTooLong);
  }

  // `out` keeps kCopySlack spare bytes past what the blocks may write.
  std::vector<std::uint8_t>& out = result.bytes;
  out.reserve(std::min(max_size, kEagerReserve) + kCopySlack);
  out.resize(size_hint + kCopySlack);
  std::size_t produced = 0;
  const std::size_t n = source.size();
  std::size_t pos = 0;
  CodeTable table;

  while (pos < n) {
    // Pair table.
    bool any_pair = false;
    ResetTable(table);
    std::array<std::uint8_t, 256>& left = table.left;
    std::array<std::uint8_t, 256>& right = table.right;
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
    if (any_pair && !MeasureCodes(table)) {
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
    if (out.size() < limit + kCopySlack) {
      out.resize(std::min(max_size, std::max(limit, out.size() * 2)) + kCopySlack);
    }
    BlockExpander block(table, out.data(), produced, limit, limit_error);
    const BpeError error = block.Expand(source.subspan(pos, length));
    if (error == BpeError::kTooLong && overflow == BpeOverflow::kKeepPrefix) {
      produced = max_size;  // the block stopped with exactly the limit written
      break;
    }
    if (error != BpeError::kNone) {
      return fail(error);
    }
    produced = block.Produced();
    pos += length;
  }

  // What was produced, then zeros up to the hint: `out` only ever grew by
  // value-initialised bytes, and past `produced` only short copies' spare
  // bytes were written.
  const std::size_t spare_end = std::min(out.size(), produced + kCopySlack);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(produced),
            out.begin() + static_cast<std::ptrdiff_t>(spare_end), std::uint8_t{0});
  out.resize(std::max(size_hint, produced));
  return result;
}

}  // namespace

BpeResult BpeExpand(std::span<const std::uint8_t> source, std::size_t size_hint,
                    std::size_t max_size) {
  return Expand(source, size_hint, max_size, BpeOverflow::kRefuse);
}

BpeResult BpeExpandPrefix(std::span<const std::uint8_t> source, std::size_t size_hint,
                          std::size_t max_size) {
  return Expand(source, size_hint, max_size, BpeOverflow::kKeepPrefix);
}

}  // namespace qx
