// The headless pad source: key words handed in per slot drive the pads the
// match reads, and a slot with no player reads neutral.
#include <gtest/gtest.h>

#include <vector>

#include "sound_input/key_word_pads.h"

namespace qx {
namespace {

TEST(KeyWordPads, EachSlotTakesItsWordAndOthersReadNeutral) {
  TKeyWordPads pads;
  const TPadSource& source = pads;
  const std::vector<TKeyWord> tap = {kKeyRight, 0, kKeyRight, kKeyRight};
  for (const TKeyWord w : tap) {
    const TKeyWord frame[] = {w, 0x0001};  // slot 1 holds button 1; slots 2, 3 get nothing
    pads.Step(frame);
  }
  EXPECT_EQ(source.InputForPlayer(0).CommandCode(), 4);
  EXPECT_TRUE(source.InputForPlayer(0).DirDown(TPadDir::kRight));
  EXPECT_TRUE(source.InputForPlayer(1).ButtonDown(0));
  EXPECT_FALSE(source.InputForPlayer(1).ButtonPressed(0));
  EXPECT_TRUE(source.InputForPlayer(1).ButtonPressed(0, 3));
  EXPECT_EQ(source.InputForPlayer(2).CurrentWord(), 0);
  for (const int slot : {-1, 4, 100}) {
    EXPECT_EQ(source.InputForPlayer(slot).CurrentWord(), 0);
    EXPECT_EQ(&source.InputForPlayer(slot), &source.InputForPlayer(-1));
  }
  // Offline the pads are keyboard pads, so button 4 jumps.
  const TKeyWord jump[] = {0x0008};
  pads.Step(jump);
  EXPECT_TRUE(source.InputForPlayer(0).ComboPressed());

  pads.Reset(0);
  EXPECT_EQ(source.InputForPlayer(0).CurrentWord(), 0);
  EXPECT_FALSE(source.InputForPlayer(1).ButtonDown(0, 1));
}

}  // namespace
}  // namespace qx
