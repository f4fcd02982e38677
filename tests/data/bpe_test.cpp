#include "data/bpe.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "data/support/test_bytes.h"

namespace qx {
namespace {

using test::Bytes;
using test::RandomBytes;
using test::Text;

// The pair table of the first block of a packed stream: left[c] == c for a
// literal, else c stands for (left[c], right[c]).
struct PairTable {
  std::array<int, 256> left{};
  std::array<int, 256> right{};
};

PairTable FirstTable(const Bytes& packed) {
  PairTable t;
  for (int c = 0; c < 256; ++c) {
    t.left[c] = c;
  }
  std::size_t pos = 0;
  int c = 0;
  int count = packed.at(pos++);
  for (;;) {
    if (count > 127) {
      c += count - 127;
      count = 0;
      if (c == 256) {
        break;
      }
    }
    for (int i = 0; i <= count; ++i, ++c) {
      t.left[c] = packed.at(pos++);
      if (t.left[c] != c) {
        t.right[c] = packed.at(pos++);
      }
    }
    if (c == 256) {
      break;
    }
    count = packed.at(pos++);
  }
  return t;
}

// ---- encoder output, byte for byte ----

TEST(BpeCompress, KnownOutputs) {
  struct Case {
    const char* name;
    Bytes input;
    Bytes packed;
  };
  const std::vector<Case> cases = {
      {"empty input: one all-literal block of length 0",
       {},
       {0xFE, 0x7F, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x00}},
      {"no pair occurs three times: bytes unchanged",
       Text("abcab"),
       {0xFE, 0x7F, 0xFE, 0xFF, 0x05, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'a', 'b'}},
      // "ab" x4 becomes code 255; then the new pair (255, 255), seen three
      // times after the counts were moved, becomes code 254. The table
      // carries 254 after a run of 126 literals and 255 in a group of its own.
      {"two rounds of pairing",
       Text("abababab"),
       {0xFE, 0x7F, 0xFD, 0xFF, 0xFF, 0x00, 'a', 'b', 0x02, 0x00, 0x00, 0x00, 0xFE, 0xFE}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BpeCompress(c.input), c.packed) << c.name;
  }
}

TEST(BpeCompress, BlockBoundaries) {
  struct Case {
    const char* name;
    Bytes input;
    std::size_t blocks;
  };
  Bytes two_hundred_distinct;
  for (int i = 0; i < 201; ++i) {
    two_hundred_distinct.push_back(static_cast<std::uint8_t>(i));
  }
  const std::vector<Case> cases = {
      {"empty", {}, 1},
      {"8192 bytes fill one block exactly", Bytes(8192, 7), 1},
      {"8193 bytes need a second block", Bytes(8193, 7), 2},
      // The 200th distinct value ends the block; value 200 starts the next.
      {"200th distinct value ends a block", two_hundred_distinct, 2},
  };
  for (const Case& c : cases) {
    BpeEncodeStats stats;
    const Bytes packed = BpeCompress(c.input, &stats);
    EXPECT_EQ(stats.blocks, c.blocks) << c.name;
    const BpeResult back = BpeExpand(packed, 0, c.input.size());
    ASSERT_TRUE(back.ok()) << c.name << ": " << BpeErrorText(back.error);
    EXPECT_EQ(back.bytes, c.input) << c.name;
  }
}

TEST(BpeCompress, SaturatedCountsGoToTheLowestSlot) {
  // (1,1) sits in hash slot 1 ^ (1 << 5) = 33 and occurs 299 times; (2,2)
  // sits in slot 66 and occurs 499 times. Both counts stop at 255, so the
  // lower slot wins although its pair is rarer.
  Bytes input(300, 1);
  input.insert(input.end(), 500, 2);
  const PairTable table = FirstTable(BpeCompress(input));
  EXPECT_EQ(table.left[255], 1);
  EXPECT_EQ(table.right[255], 1);
}

TEST(BpeCompress, BlockThatFillsTheHashTableEndsAndRoundTrips) {
  // 40 pairs (A_j, B_j) each between varied neighbours: every replacement
  // adds new pairs while replaced ones keep their slots, until all 8,192
  // slots are taken and a lookup finds none. 198 distinct values keep the
  // 8,192 bytes in one block.
  constexpr int kPairs = 40;
  constexpr int kWalk = 198 - 2 * kPairs;
  Bytes input;
  for (int i = 0; input.size() < 8192; ++i) {
    const int j = i % kPairs;
    input.push_back(static_cast<std::uint8_t>((i / kPairs + 5 * j) % kWalk));
    input.push_back(static_cast<std::uint8_t>(kWalk + 2 * j));
    input.push_back(static_cast<std::uint8_t>(kWalk + 2 * j + 1));
  }
  input.resize(8192);
  BpeEncodeStats stats;
  const Bytes packed = BpeCompress(input, &stats);
  EXPECT_EQ(stats.blocks, 1u);
  EXPECT_GT(stats.full_probes, 0u) << "the block no longer fills the table";
  const BpeResult back = BpeExpand(packed, input.size(), input.size());
  ASSERT_TRUE(back.ok()) << BpeErrorText(back.error);
  EXPECT_EQ(back.bytes, input);
}

// ---- round trips ----

TEST(BpeRoundTrip, VariedInputs) {
  struct Case {
    const char* name;
    Bytes input;
  };
  Bytes all_values;
  for (int round = 0; round < 3; ++round) {
    for (int v = 0; v < 256; ++v) {
      all_values.push_back(static_cast<std::uint8_t>(v));
    }
  }
  Bytes runs;
  for (int v = 0; v < 40; ++v) {
    runs.insert(runs.end(), 1000 + 37 * v, static_cast<std::uint8_t>(v * 7));
  }
  // Mostly zero with sparse small numbers, like a match snapshot.
  Bytes snapshot_like(61668, 0);
  std::mt19937 gen(5);
  for (std::size_t i = 0; i < snapshot_like.size(); i += 1 + gen() % 9) {
    snapshot_like[i] = static_cast<std::uint8_t>(gen() % 24);
  }
  Bytes text;
  while (text.size() < 30000) {
    const std::string line = "player " + std::to_string(text.size() % 97) + " throws the ball\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  const std::vector<Case> cases = {
      {"empty", {}},
      {"one byte", {0x42}},
      {"one zero byte", {0x00}},
      {"two bytes", {0xFF, 0xFF}},
      {"8192 bytes", RandomBytes(8192, 1)},
      {"8193 bytes", RandomBytes(8193, 2)},
      {"8192 equal bytes", Bytes(8192, 0xAA)},
      {"8193 equal bytes", Bytes(8193, 0xAA)},
      {"all 256 values", all_values},
      {"long runs", runs},
      {"random 100000", RandomBytes(100000, 3)},
      {"snapshot-like", snapshot_like},
      {"text", text},
  };
  for (const Case& c : cases) {
    const Bytes packed = BpeCompress(c.input);
    const BpeResult back = BpeExpand(packed, c.input.size(), c.input.size());
    ASSERT_TRUE(back.ok()) << c.name << ": " << BpeErrorText(back.error);
    EXPECT_EQ(back.bytes, c.input) << c.name;
  }
}

TEST(BpeExpand, PrefixStopsAtTheLimitWithTheFirstBytes) {
  Bytes input;
  for (std::size_t i = 0; i < 3 * qx::kBpeBlockBytes / 2; ++i) {
    input.push_back(static_cast<std::uint8_t>(i % 7 == 0 ? i * 31 : 'a' + i % 3));
  }
  const Bytes packed = BpeCompress(input);
  for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{100},
                                  qx::kBpeBlockBytes - 1, qx::kBpeBlockBytes + 5, input.size()}) {
    const BpeResult cut = BpeExpandPrefix(packed, 0, limit);
    ASSERT_TRUE(cut.ok()) << limit;
    EXPECT_EQ(cut.bytes, Bytes(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(limit)))
        << limit;
  }
  const BpeResult whole = BpeExpandPrefix(packed, input.size() + 8, input.size() + 8);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole.bytes.size(), input.size() + 8);  // hint pads as BpeExpand does
  // Damage before the cut is still refused.
  EXPECT_FALSE(BpeExpandPrefix(Bytes(packed.begin(), packed.begin() + 3), 0, 10).ok());
}

TEST(BpeExpand, SizeHintZeroFillsAndLimitRefuses) {
  const Bytes input = Text("short record");
  const Bytes packed = BpeCompress(input);

  BpeResult padded = BpeExpand(packed, 32, 32);
  ASSERT_TRUE(padded.ok());
  ASSERT_EQ(padded.bytes.size(), 32u);
  EXPECT_TRUE(std::equal(input.begin(), input.end(), padded.bytes.begin()));
  for (std::size_t i = input.size(); i < 32; ++i) {
    EXPECT_EQ(padded.bytes[i], 0) << i;
  }

  EXPECT_EQ(BpeExpand(packed, 0, input.size() - 1).error, BpeError::kTooLong);
  EXPECT_EQ(BpeExpand(packed, 100, 50).error, BpeError::kTooLong);
  const BpeResult nothing = BpeExpand({}, 5, 5);
  ASSERT_TRUE(nothing.ok());
  EXPECT_EQ(nothing.bytes, Bytes(5, 0));
}

// ---- refused streams ----

// A pair table naming every code in two groups of 128 entries: code c is a
// literal unless pairs holds an entry for it.
Bytes Table(const std::vector<std::array<int, 3>>& pairs) {
  std::array<int, 256> left{};
  std::array<int, 256> right{};
  for (int c = 0; c < 256; ++c) {
    left[c] = c;
  }
  for (const auto& [code, l, r] : pairs) {
    left[code] = l;
    right[code] = r;
  }
  Bytes t;
  for (int c = 0; c < 256; ++c) {
    if (c % 128 == 0) {
      t.push_back(127);
    }
    t.push_back(static_cast<std::uint8_t>(left[c]));
    if (left[c] != c) {
      t.push_back(static_cast<std::uint8_t>(right[c]));
    }
  }
  return t;
}

Bytes Block(Bytes table, const Bytes& packed, std::uint32_t n) {
  for (int shift = 0; shift < 32; shift += 8) {
    table.push_back(static_cast<std::uint8_t>(n >> shift));
  }
  table.insert(table.end(), packed.begin(), packed.end());
  return table;
}

Bytes Block(Bytes table, const Bytes& packed) {
  return Block(std::move(table), packed, static_cast<std::uint32_t>(packed.size()));
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Codes first..last-1 each stand for the next code twice; `last` = "xx".
std::vector<std::array<int, 3>> Doubling(int first, int last) {
  std::vector<std::array<int, 3>> pairs;
  for (int c = first; c < last; ++c) {
    pairs.push_back({c, c + 1, c + 1});
  }
  pairs.push_back({last, 'x', 'x'});
  return pairs;
}

TEST(BpeExpand, RefusesMalformedStreamsWhole) {
  const Bytes literals = {0xFE, 0x7F, 0xFE, 0xFF};
  // Every code from 1 up stands for the one below it twice: one packed byte
  // claims 2^255 bytes.
  std::vector<std::array<int, 3>> everything;
  for (int c = 1; c < 256; ++c) {
    everything.push_back({c, c - 1, c - 1});
  }
  // Literals 127 and 129, then a group of 127 entries from code 130: its last entry would be
  // code 256, one past the table. Every entry's byte is there, so only the bound refuses it.
  Bytes to_code_256 = {0xFE, 0x7F, 0x80, 0x81, 0x7E};
  for (int c = 130; c < 256; ++c) {
    to_code_256.push_back(static_cast<std::uint8_t>(c));
  }
  to_code_256.insert(to_code_256.end(), {'a', 'b'});
  struct Case {
    const char* name;
    Bytes stream;
    BpeError error;
  };
  const std::vector<Case> cases = {
      {"count byte alone", {0xFE}, BpeError::kTruncatedTable},
      {"cut inside a pair entry", {0x00, 0x41}, BpeError::kTruncatedTable},
      {"cut before the next count byte", {0xFE, 0x7F}, BpeError::kTruncatedTable},
      {"literal run past 256", {0xFE, 0x7F, 0x80, 0x81, 0xFF}, BpeError::kCodeOutOfRange},
      // 128 entries asked for from code 130.
      {"group runs past 255", {0xFE, 0x7F, 0x80, 0x81, 0x7F}, BpeError::kCodeOutOfRange},
      {"group runs to code 256", to_code_256, BpeError::kCodeOutOfRange},
      {"length cut short", {0xFE, 0x7F, 0xFE, 0xFF, 0x01, 0x00}, BpeError::kTruncatedLength},
      {"length past the end", Block(literals, {1, 2}, 3), BpeError::kLengthPastEnd},
      {"length near 2^32", Block(literals, {1, 2}, 0xFFFFFFFFu), BpeError::kLengthPastEnd},
      {"code expands to itself", Block(Table({{200, 'a', 200}}), {200}), BpeError::kCyclicPair},
      {"two codes in a loop", Block(Table({{200, 201, 'a'}, {201, 'b', 200}}), {'q'}),
       BpeError::kCyclicPair},
      {"block of 8193 bytes", Block(Table(Doubling(200, 212)), {200, 'y'}),
       BpeError::kBlockTooLong},
      {"2^255 bytes from one code", Block(Table(everything), {255}), BpeError::kBlockTooLong},
      {"good block then a broken one", Concat(Block(literals, {'a'}), {0xFE}),
       BpeError::kTruncatedTable},
  };
  for (const Case& c : cases) {
    const BpeResult result = BpeExpand(c.stream, 16, 1 << 20);
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_TRUE(result.bytes.empty()) << c.name << ": a refused stream gives no bytes";
  }
}

TEST(BpeExpand, RepeatedCodesGiveTheirBytesEveryTime) {
  // 200 = "ab", 201 = "abab"; each code comes back after its first use, and
  // the stream gives less than the hint asks for.
  const Bytes stream = Block(Table({{200, 'a', 'b'}, {201, 200, 200}}), {201, 'c', 200, 201, 200});
  const Bytes expected = Text("ababcabababab");
  const BpeResult padded = BpeExpand(stream, 40, 40);
  ASSERT_TRUE(padded.ok()) << BpeErrorText(padded.error);
  Bytes want = expected;
  want.resize(40, 0);
  EXPECT_EQ(padded.bytes, want);
  EXPECT_EQ(BpeExpand(stream, 0, expected.size()).bytes, expected);
  EXPECT_EQ(BpeExpand(stream, 0, expected.size() - 1).error, BpeError::kTooLong);
}

TEST(BpeExpand, AcceptsTheLimitsThemselves) {
  // 8,192 bytes from one block: the most a block may give.
  const BpeResult full = BpeExpand(Block(Table(Doubling(200, 212)), {200}), 0, 1 << 20);
  ASSERT_TRUE(full.ok()) << BpeErrorText(full.error);
  EXPECT_EQ(full.bytes, Bytes(8192, 'x'));

  // A chain through every code: code c = (c - 1, 0), so code 255 nests 255
  // deep and fills the 256-entry stack exactly.
  std::vector<std::array<int, 3>> chain;
  for (int c = 1; c < 256; ++c) {
    chain.push_back({c, c - 1, 0});
  }
  const BpeResult deep = BpeExpand(Block(Table(chain), {255}), 0, 1 << 20);
  ASSERT_TRUE(deep.ok()) << BpeErrorText(deep.error);
  EXPECT_EQ(deep.bytes, Bytes(256, 0));

  // Left[c] == c is a literal, however the table spells it.
  const BpeResult literal = BpeExpand(Block(Table({}), {'a', 'b'}), 0, 2);
  ASSERT_TRUE(literal.ok());
  EXPECT_EQ(literal.bytes, Text("ab"));
}

}  // namespace
}  // namespace qx
