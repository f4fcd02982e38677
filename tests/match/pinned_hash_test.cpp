// The simulation pinned down: for a few fixed seeds on the hand-made data pack,
// the lock-step hash byte of every frame (folded into one number) and the
// 64-bit hash of the whole state after a fixed number of frames. Any change to
// what the match does shows here; a change meant to alter play updates the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/edition.h"
#include "match/headless_match.h"
#include "match/match_hash.h"
#include "match/support/hand_data_pack.h"

namespace qx {
namespace {

struct TPinned {
  uint32_t Seed;
  int32_t Level;
  int32_t Frames;
  uint8_t LastByte;    // the lock-step hash byte of the last frame
  uint64_t ByteTrail;  // FNV-1a over the hash bytes of every frame
  uint64_t MatchHash;  // the state hash after the last frame
};

TEST(PinnedHash, FixedSeedsGiveTheirKnownHashes) {
  if constexpr (FixedOrderMode == 1 || AltPresetMode == 1) {
    GTEST_SKIP() << "pinned with the shipped option defaults and random batting orders";
  }
  const std::filesystem::path dir = test::FreshTempDir("qxpin");
  test::THandDataPack{}.Write(dir);
  const TPinned table[] = {
      {1, -1, 1500, 147, 0x2052d7c0631f7ea1ull, 0x6cab6b15a7215465ull},
      {7, 2, 1500, 83, 0xdf200c18393986b2ull, 0x83cd62bcd1fb49a0ull},
      {42, 4, 3000, 221, 0x2cb827cfd1931f2cull, 0x5b3c307208850291ull},
  };
  for (const TPinned& pin : table) {
    SCOPED_TRACE(pin.Seed);
    THeadlessMatch m;
    const THeadlessLoad loaded = m.Load(dir);
    ASSERT_TRUE(loaded.ok()) << loaded.reason;
    m.Start({pin.Seed, -1, -1, pin.Level, -1});
    std::vector<uint8_t> bytes;
    uint8_t last = 0;
    while (m.Frame() < pin.Frames && !m.Step()) {
      last = FrameSyncHash(m.Objs->Team(0), m.Objs->Team(1));
      bytes.push_back(last);
    }
    ASSERT_EQ(m.Frame(), pin.Frames) << "the match ended early";
    EXPECT_EQ(last, pin.LastByte);
    EXPECT_EQ(Fnv1a64(bytes), pin.ByteTrail);
    EXPECT_EQ(m.Hash(), pin.MatchHash);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qx
