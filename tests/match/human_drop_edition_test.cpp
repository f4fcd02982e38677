#include <gtest/gtest.h>

#include "data/edition.h"
#include "match/support/match_fixture.h"

namespace qx::test {
namespace {

// The developer edition lets a human holder drop the ball with button 4; the shipped one not.
TEST(HumanDrop, ButtonFourDropsTheBallOnlyInTheDeveloperEdition) {
  TMatchFixture fx;
  fx.StartMatch();
  fx.Team(0).Rec().Controlled = 2;
  TQXPlayer& p = fx.Player(0, 2);
  p.SetMType(mtStand, true);
  TQXBallRec& b = fx.Block->BallRec;
  b.State = static_cast<uint8_t>(TQXBallState::kHeld);
  b.HolderSide = 0;
  b.HolderMember = 2;
  p.Pos->DX = 0;
  fx.Pad0.HandIn(ButtonBit(3));
  p.HumanBall();
  if constexpr (DevDataMode == 1) {
    EXPECT_EQ(b.State, static_cast<uint8_t>(TQXBallState::kLoose));
    EXPECT_EQ(b.HolderSide, -1);
  } else {
    EXPECT_EQ(b.State, static_cast<uint8_t>(TQXBallState::kHeld));
    EXPECT_EQ(b.HolderMember, 2);
  }
}

}  // namespace
}  // namespace qx::test
