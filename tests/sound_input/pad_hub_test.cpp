// The pad that plays a player slot: offline pad s for slot s, in a room the pad
// of the member the slot maps name, the neutral spare pad for anything else.
#include "sound_input/pad_hub.h"

#include <gtest/gtest.h>

#include "data/glb_links.h"
#include "data/glb_record.h"

namespace qx {
namespace {

class TFakeNet final : public TNetView {
 public:
  bool IsActive() const override { return Active; }
  int32_t OwnSlot() const override { return 0; }
  bool Active = false;
};

constexpr int32_t kMemberPadBase = 10;  // the fake's pad of member m is cell 10 + m
constexpr int32_t kSpareCell = 20;

// Pads are only told apart by address here, never used.
class TFakePads final : public TPadHub {
 public:
  TDIVEK* PadByNumber(int32_t i) override { return At(i); }
  TDIVEK* PadOfMember(int32_t m) override { return At(kMemberPadBase + m); }
  TDIVEK* SparePad() override { return At(kSpareCell); }
  TDIVEK* At(int32_t i) { return reinterpret_cast<TDIVEK*>(&cells_[i]); }

 private:
  char cells_[32] = {};
};

constexpr uint8_t kSideOne = 1;
constexpr uint8_t kSideTwo = 2;

TEST(PadHub, NoHubNoPad) {
  const TGlobalVEK glb(TGlobalVEK::NoFile{});
  EXPECT_EQ(InputForPlayer(nullptr, glb, 0), nullptr);
}

TEST(PadHub, OfflineSlotPlaysItsOwnPadAndABadSlotTheSpare) {
  TGlobalVEK glb(TGlobalVEK::NoFile{});
  TFakePads pads;
  TFakeNet net;
  glb.Links.NetState = &net;
  struct Case {
    int32_t slot;
    int32_t cell;
  };
  const Case cases[] = {{0, 0},
                        {3, 3},
                        {kPlayerSlots - 1, kPlayerSlots - 1},
                        {kPlayerSlots, kSpareCell},
                        {-1, kSpareCell}};
  for (const Case& c : cases) {
    EXPECT_EQ(InputForPlayer(&pads, glb, c.slot), pads.At(c.cell)) << "slot " << c.slot;
  }
}

TEST(PadHub, InARoomASlotPlaysItsMembersPad) {
  TGlobalVEK glb(TGlobalVEK::NoFile{});
  TFakePads pads;
  TFakeNet net;
  net.Active = true;
  glb.Links.NetState = &net;
  // Member 0 on side one, member 2 on side two: slots 0 and 1; slot 2 has nobody.
  glb.Room.SceneSync[TGlobalVEK::kSideBytesAt + 0] = kSideOne;
  glb.Room.SceneSync[TGlobalVEK::kSideBytesAt + 2] = kSideTwo;
  glb.BuildSlotMaps();
  EXPECT_EQ(InputForPlayer(&pads, glb, 0), pads.At(kMemberPadBase + 0));
  EXPECT_EQ(InputForPlayer(&pads, glb, 1), pads.At(kMemberPadBase + 2));
  EXPECT_EQ(InputForPlayer(&pads, glb, 2), pads.At(kSpareCell)) << "nobody: the spare pad";
}

}  // namespace
}  // namespace qx
