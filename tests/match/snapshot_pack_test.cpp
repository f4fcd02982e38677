// The byte-pair encoder's output pinned down: peers and saved files carry the
// packed bytes, so a faster encoder must write the very same ones. Real match
// snapshots of the hand-made data pack at several frames, and made-up inputs
// that reach the encoder's edges (saturated counts, a full pair table, many
// blocks, noise that ends blocks at their 200th distinct value), each with the
// size and the FNV-1a hash of its packed bytes as the encoder wrote them when
// they were pinned.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/bpe.h"
#include "data/edition.h"
#include "match/headless_match.h"
#include "match/match_hash.h"
#include "match/support/hand_data_pack.h"

namespace qx {
namespace {

using Bytes = std::vector<uint8_t>;

struct TPackedPin {
  const char* Name;
  size_t Size;      // packed bytes
  uint64_t Packed;  // FNV-1a over them
};

void ExpectPinned(const Bytes& input, const TPackedPin& pin) {
  SCOPED_TRACE(pin.Name);
  const Bytes packed = BpeCompress(input);
  EXPECT_EQ(packed.size(), pin.Size);
  EXPECT_EQ(Fnv1a64(packed), pin.Packed);
  const BpeResult back = BpeExpand(packed, input.size(), input.size());
  ASSERT_TRUE(back.ok()) << back.reason;
  EXPECT_EQ(back.bytes, input);
}

// What a host packs for a resynchronisation: the snapshot without rosters.
Bytes SnapshotAt(THeadlessMatch& m, uint32_t seed, int32_t frame) {
  m.Start({seed, -1, -1, 2, -1});
  while (m.Frame() < frame && !m.Step()) {
  }
  if (m.Frame() < frame) {
    return {};
  }
  m.Block->SnapshotSave(true, m.Frame());
  const auto* raw = reinterpret_cast<const uint8_t*>(&m.Block->Snapshot);
  return Bytes(raw, raw + sizeof(m.Block->Snapshot));
}

TEST(SnapshotPack, SnapshotsPackToTheirPinnedBytes) {
  if constexpr (FixedOrderMode == 1 || AltPresetMode == 1) {
    GTEST_SKIP() << "pinned with the shipped option defaults and random batting orders";
  }
  const std::filesystem::path dir = test::FreshTempDir("qxpack");
  test::THandDataPack{}.Write(dir);
  THeadlessMatch m;
  const THeadlessLoad loaded = m.Load(dir);
  ASSERT_TRUE(loaded.ok()) << loaded.reason;
  m.Block->WriteDumps = false;
  struct TSnapshotPin {
    uint32_t Seed;
    int32_t Frame;
    TPackedPin Pin;
  };
  const TSnapshotPin table[] = {
      {1, 1, {"seed 1, frame 1", 856, 0x7e6e39e1b173d284ull}},
      {1, 60, {"seed 1, frame 60", 857, 0x0fa12684e5255712ull}},
      {7, 600, {"seed 7, frame 600", 1388, 0x41c9fa867b6af6e9ull}},
      {42, 1500, {"seed 42, frame 1500", 1543, 0xacdd9727a9a867fbull}},
  };
  for (const TSnapshotPin& row : table) {
    const Bytes snapshot = SnapshotAt(m, row.Seed, row.Frame);
    ASSERT_FALSE(snapshot.empty()) << row.Pin.Name << ": the match ended early";
    ExpectPinned(snapshot, row.Pin);
  }
  std::filesystem::remove_all(dir);
}

// Records of small numbers with zero tails, repeated lines of text and noise,
// in an order drawn from `seed`.
Bytes Mixed(size_t size, uint32_t seed) {
  constexpr size_t kRecord = 256;
  constexpr size_t kRecordNumbers = 48;
  constexpr size_t kRecordFlags = 96;
  constexpr uint32_t kCoordinateRange = 51200;
  constexpr uint32_t kFlagRange = 8;
  constexpr size_t kRecords = 16;
  constexpr int kLineRepeats = 40;
  constexpr int kNoiseBytes = 1024;
  std::mt19937 gen(seed);
  Bytes records(kRecord * kRecords, 0);
  for (size_t base = 0; base < records.size(); base += kRecord) {
    for (size_t i = 0; i < kRecordNumbers; i += 2) {
      const uint32_t v = gen() % kCoordinateRange;
      records[base + i] = static_cast<uint8_t>(v);
      records[base + i + 1] = static_cast<uint8_t>(v >> 8);
    }
    for (size_t i = kRecordNumbers; i < kRecordFlags; ++i) {
      records[base + i] = static_cast<uint8_t>(gen() % kFlagRange);
    }
  }
  Bytes out;
  while (out.size() < size) {
    switch (gen() % 3) {
      case 0:
        out.insert(out.end(), records.begin(), records.end());
        break;
      case 1: {
        const std::string line = "member " + std::to_string(gen() % 7) + " catches the ball\r\n";
        for (int i = 0; i < kLineRepeats; ++i) {
          out.insert(out.end(), line.begin(), line.end());
        }
        break;
      }
      default:
        for (int i = 0; i < kNoiseBytes; ++i) {
          out.push_back(static_cast<uint8_t>(gen()));
        }
    }
  }
  out.resize(size);
  return out;
}

// Two long runs: both pairs' counts stop at the top count.
Bytes Runs() {
  constexpr size_t kFirstRun = 3000;
  constexpr size_t kSecondRun = 5000;
  Bytes out(kFirstRun, 1);
  out.insert(out.end(), kSecondRun, 2);
  return out;
}

// Pairs between varied neighbours in one block of 198 distinct values: the
// replacements go on making pairs until the pair table is full.
Bytes TableFiller() {
  constexpr int kPairKinds = 40;
  constexpr int kWalk = 198 - 2 * kPairKinds;
  Bytes out;
  for (int i = 0; out.size() < kBpeBlockBytes; ++i) {
    const int j = i % kPairKinds;
    out.push_back(static_cast<uint8_t>((i / kPairKinds + 5 * j) % kWalk));
    out.push_back(static_cast<uint8_t>(kWalk + 2 * j));
    out.push_back(static_cast<uint8_t>(kWalk + 2 * j + 1));
  }
  return out;
}

Bytes Noise(size_t size, uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes out(size);
  for (auto& b : out) {
    b = static_cast<uint8_t>(gen());
  }
  return out;
}

TEST(SnapshotPack, MadeUpInputsPackToTheirPinnedBytes) {
  constexpr size_t kMixedSize = 256 * 1024;
  constexpr uint32_t kMixedSeed = 77;
  constexpr size_t kNoiseSize = 20000;
  constexpr uint32_t kNoiseSeed = 5;
  struct TInputPin {
    Bytes Input;
    TPackedPin Pin;
  };
  const TInputPin table[] = {
      {Mixed(kMixedSize, kMixedSeed), {"records, text and noise", 106491, 0x8050f5d791d1ddc4ull}},
      {Runs(), {"two saturated runs", 64, 0x0198e689b71f93e8ull}},
      {TableFiller(), {"a block that fills the pair table", 5559, 0xb061e05fa124ed72ull}},
      {Noise(kNoiseSize, kNoiseSeed), {"noise", 20416, 0xc1d59a7b3dd1b8b0ull}},
  };
  for (const TInputPin& row : table) {
    ExpectPinned(row.Input, row.Pin);
  }
}

}  // namespace
}  // namespace qx
