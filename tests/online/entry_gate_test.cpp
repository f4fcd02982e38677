// The host's door on a clock the test moves: how long a connection without an
// entry may wait, which one makes way when too many wait, and how wrong room
// passwords from one address are soon refused unchecked until their window has
// passed, while other addresses go on as before.
#include "online/transport/entry_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

constexpr int64_t kTicksPerMs = 1000;
constexpr uint32_t kA = 0x7F000002u;
constexpr uint32_t kB = 0x7F000003u;
constexpr uint32_t kC = 0x7F000004u;

int64_t Ms(int64_t ms) {
  return ms * kTicksPerMs;
}

TEST(EntryGate, AConnectionWithoutAnEntryIsOverdueAtTheDeadlineAndNotBefore) {
  platform::ManualClock clock(Ms(1000));
  TEntryGate gate(clock);
  constexpr int64_t kLater = 1000;
  EXPECT_TRUE(gate.Arrive(1, kA).empty());
  clock.Advance(Ms(kLater));
  EXPECT_TRUE(gate.Arrive(2, kA).empty());
  EXPECT_TRUE(gate.Arrive(3, kB).empty());
  gate.Leave(3);  // entered
  clock.Advance(Ms(TEntryGate::kEntryDeadlineMs - kLater - 1));
  EXPECT_TRUE(gate.Overdue().empty());
  clock.Advance(Ms(1));
  EXPECT_EQ(gate.Overdue(), std::vector<uint32_t>{1});
  clock.Advance(Ms(kLater));
  EXPECT_EQ(gate.Overdue(), std::vector<uint32_t>{2}) << "the entered one is never overdue";
  EXPECT_EQ(gate.WaitingCount(), 0u);
}

struct TCrowd {
  const char* What;
  std::vector<uint32_t> Waiting;  // the addresses of connections 1, 2, ... in order of arrival
  uint32_t Newcomer;
  uint32_t PushedOut;  // the connection that makes way
};

class EntryGateCrowd : public ::testing::TestWithParam<TCrowd> {};

TEST_P(EntryGateCrowd, TheOldestOfTheBusiestAddressMakesWay) {
  platform::ManualClock clock(Ms(1000));
  TEntryGate gate(clock);
  const TCrowd& crowd = GetParam();
  ASSERT_EQ(crowd.Waiting.size(), TEntryGate::kMaxWaiting);
  uint32_t conn = 1;
  for (const uint32_t ip : crowd.Waiting)
    ASSERT_TRUE(gate.Arrive(conn++, ip).empty());
  EXPECT_EQ(gate.Arrive(conn, crowd.Newcomer), std::vector<uint32_t>{crowd.PushedOut});
  EXPECT_EQ(gate.WaitingCount(), TEntryGate::kMaxWaiting);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryGateCrowd,
    ::testing::Values(
        TCrowd{"OneAddressAndANewcomerFromIt", {kA, kA, kA, kA, kA, kA, kA, kA}, kA, 1},
        TCrowd{"OneAddressAndAStranger", {kA, kA, kA, kA, kA, kA, kA, kA}, kB, 1},
        TCrowd{"AGuestAmongAFlood", {kB, kA, kA, kA, kA, kA, kA, kA}, kA, 2},
        TCrowd{"EquallyManyTheOldestGoes", {kB, kA, kB, kA, kB, kA, kB, kA}, kC, 1},
        TCrowd{"EquallyManyTheOtherOldest", {kA, kB, kA, kB, kA, kB, kA, kB}, kC, 1}),
    [](const auto& info) { return std::string(info.param.What); });

TEST(EntryGate, WrongPasswordsAreRefusedUncheckedUntilTheWindowHasPassed) {
  platform::ManualClock clock(Ms(1000));
  TEntryGate gate(clock);
  constexpr int64_t kStep = 100;
  for (int i = 0; i < TEntryGate::kWrongEntriesPerWindow; ++i) {
    ASSERT_TRUE(gate.MayTryPassword(kA)) << i;
    gate.CountWrongPassword(kA);
    clock.Advance(Ms(kStep));
  }
  EXPECT_FALSE(gate.MayTryPassword(kA));
  EXPECT_TRUE(gate.MayTryPassword(kB)) << "another address keeps its tries";
  // The window runs from the first wrong password, not from the last refusal.
  const int64_t passed = TEntryGate::kWrongEntriesPerWindow * kStep;
  clock.Advance(Ms(TEntryGate::kWrongEntryWindowMs - passed - 1));
  EXPECT_FALSE(gate.MayTryPassword(kA));
  clock.Advance(Ms(1));
  EXPECT_TRUE(gate.MayTryPassword(kA));
  // A new window: a wrong password counts from one again.
  gate.CountWrongPassword(kA);
  EXPECT_TRUE(gate.MayTryPassword(kA));
}

TEST(EntryGate, ANewRoomForgetsTheWaitingAndTheWrongPasswords) {
  platform::ManualClock clock(Ms(1000));
  TEntryGate gate(clock);
  gate.Arrive(1, kA);
  for (int i = 0; i < TEntryGate::kWrongEntriesPerWindow; ++i)
    gate.CountWrongPassword(kA);
  gate.Clear();
  EXPECT_EQ(gate.WaitingCount(), 0u);
  EXPECT_TRUE(gate.MayTryPassword(kA));
}

TEST(EntryGate, TooManyAddressesAtOnceAreRefusedUntilAWindowCloses) {
  platform::ManualClock clock(Ms(1000));
  TEntryGate gate(clock);
  for (uint32_t i = 0; i < TEntryGate::kMaxTrackedAddresses; ++i)
    gate.CountWrongPassword(kA + i);
  const uint32_t one_more = kA + TEntryGate::kMaxTrackedAddresses;
  EXPECT_FALSE(gate.MayTryPassword(one_more));
  clock.Advance(Ms(TEntryGate::kWrongEntryWindowMs));
  EXPECT_TRUE(gate.MayTryPassword(one_more));
}

}  // namespace
}  // namespace qx
