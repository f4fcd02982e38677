// The host's compare of each guest's frame hash with its own, as the lock-step
// glue runs it once per stepped frame of a networked match.
#include "online/session/frame_hash_compare.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/net/match_net.h"
#include "data/glb_record.h"
#include "platform/text_codec.h"

namespace qx {
namespace {

// The host of a room whose guest in slot 1 plays the match with it and whose guest in slot 2
// came into the room while the match is played (its key record is still empty, and it is no
// member of the running exchange); it keeps the room log's lines.
class THostWithANewcomer final : public TMatchNet {
 public:
  static constexpr int32_t kNewcomer = 2;
  bool Active() const override { return true; }
  int32_t OwnSlot() const override { return 0; }
  bool IsMember(int32_t slot) const override { return slot >= 0 && slot <= kNewcomer; }
  int32_t AvgRttMs() const override { return 0; }
  void SleepMs(int32_t) override {}
  void AddRoomLog(std::string_view text) override { RoomLines.emplace_back(text); }
  std::vector<std::string> RoomLines;
};

TEST(FrameHashCompareTest, HostComparesByAge) {
  TGlobalVEK glb{TGlobalVEK::NoFile{}};
  THostWithANewcomer net;
  glb.Keys.InExchange.Start([](int32_t m) { return m < THostWithANewcomer::kNewcomer; });
  for (int i = 0; i < 15; ++i) {
    glb.Sync.Hash[static_cast<size_t>(i)] = static_cast<uint8_t>(10 + i);
  }
  glb.LDt.Loop_c = 100;
  // The text log's line of each case and the room log's lines (which reach the text log too).
  const std::string kNone;
  const std::string kDiffers = platform::Utf8ToCp932("ハッシュずれ");
  const std::string kAhead = platform::Utf8ToCp932("追い越し");
  const std::string kTooOld = platform::Utf8ToCp932("未到着 Loop_c:100 Hash_c:15");
  struct TCase {
    uint32_t Frame;
    uint8_t Hash;
    uint8_t Mismatch;
    std::string TextLine;
    std::vector<std::string> RoomLines;
  };
  const TCase cases[] = {
      {100, 10, 0, kNone, {}},                   // same frame, same hash
      {97, 13, 0, kNone, {}},                    // three frames old, matching
      {97, 14, 1, kDiffers, {"Hash_c:3 ID:1"}},  // three frames old, differing
      {97, 0, 0, kNone, {}},                     // no hash yet
      {102, 99, 0, kAhead, {"Hash_c-2"}},        // the member is ahead
      {86, 24, 0, kNone, {}},                    // fourteen frames old
      {85, 25, 1, kTooOld, {"Hash_c15", "Glb.UseRcvDtAll[i].Hash25"}},  // too old
  };
  for (const TCase& c : cases) {
    TRcvDtRec& rec = glb.Keys.UseRcvDtAll[1];
    rec.Frame = c.Frame;
    rec.Hash = c.Hash;
    glb.Sync.HashMismatch = 0;
    net.RoomLines.clear();
    const size_t logged = glb.ConnectLog().size();
    CompareFrameHashes(glb, net);
    EXPECT_EQ(glb.Sync.HashMismatch.load(), c.Mismatch) << c.Frame << "/" << int(c.Hash);
    const std::vector<std::string> log = glb.ConnectLog();
    const std::vector<std::string> text(log.begin() + static_cast<std::ptrdiff_t>(logged),
                                        log.end());
    EXPECT_EQ(text, c.TextLine.empty() ? std::vector<std::string>{}
                                       : std::vector<std::string>{c.TextLine})
        << c.Frame << "/" << int(c.Hash);
    EXPECT_EQ(net.RoomLines, c.RoomLines) << c.Frame << "/" << int(c.Hash);
  }
}

}  // namespace
}  // namespace qx
