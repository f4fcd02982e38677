// The host's door on a clock the test moves: how long a connection without an
// entry may wait, which one makes way for a newcomer and when a newcomer is
// refused, and how wrong room passwords from one address are soon refused
// unchecked until their window has passed, while other addresses go on as before.
#include "online/transport/entry_gate.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace qx {
namespace {

// The manual clock counts 1000 ticks per millisecond, so Ms(2) advances it by 2000 ticks.
constexpr int64_t kTicksPerMs = 1000;
constexpr uint32_t kA = 0x7F000002u;
constexpr uint32_t kB = 0x7F000003u;
constexpr uint32_t kC = 0x7F000004u;

int64_t Ms(int64_t ms) {
  return ms * kTicksPerMs;
}

// kCap is the most connections one address may have waiting, and kGrace is how long a new
// connection is kept from being pushed out.
constexpr size_t kCap = TEntryGate::kMaxWaitingPerAddress;
constexpr int64_t kGrace = TEntryGate::kEntryGraceMs;
// A crowd of addresses other than kA, kB and kC.
constexpr uint32_t kCrowd = 0x7F010000u;
// An address that is neither kA, kB, kC nor one of the crowd.
constexpr uint32_t kStranger = 0x7F020000u;

TEST(EntryGate, AConnectionWithoutAnEntryIsOverdueAtTheDeadlineAndNotBefore) {
  platform::ManualClock clock(Ms(1000));
  TEntryGate gate(clock);
  constexpr int64_t kLater = 1000;
  EXPECT_TRUE(gate.Arrive(1, kA).Admitted);
  clock.Advance(Ms(kLater));
  EXPECT_TRUE(gate.Arrive(2, kA).Admitted);
  EXPECT_TRUE(gate.Arrive(3, kB).Admitted);
  // Leave takes connection 3 off the waiting list as entered, so it can never turn overdue.
  gate.Leave(3);  // entered
  // Connection 1 is now kLater plus (deadline - kLater - 1) old, one millisecond short of the
  // deadline.
  clock.Advance(Ms(TEntryGate::kEntryDeadlineMs - kLater - 1));
  EXPECT_TRUE(gate.Overdue().empty());
  clock.Advance(Ms(1));
  // At exactly the deadline the connection is overdue.
  EXPECT_EQ(gate.Overdue(), std::vector<uint32_t>{1});
  clock.Advance(Ms(kLater));
  // Overdue reports each connection once and drops it from the waiting list, so connection 1 is
  // not reported again and none are left waiting.
  EXPECT_EQ(gate.Overdue(), std::vector<uint32_t>{2}) << "the entered one is never overdue";
  EXPECT_EQ(gate.WaitingCount(), 0u);
}

// Connections that came together: `Each` from every one of `Addresses` addresses counted up
// from `FirstIp`, `AgeMs` before the newcomer.
struct TGroup {
  // FirstIp is the group's first address, Addresses how many follow it, Each the connections from
  // every address, and AgeMs how old they are when the newcomer arrives.
  uint32_t FirstIp;
  uint32_t Addresses;
  size_t Each;
  int64_t AgeMs;
};
// A waiting connection by its group, its address within the group and its place there.
struct TWho {
  size_t Group;
  uint32_t Address;
  size_t Nth;
};

struct TDoorCase {
  const char* What;
  std::vector<TGroup> Groups;  // in order of arrival, the oldest first
  uint32_t Newcomer;
  bool Admitted;
  std::optional<TWho> MadeWay;
};

void PrintTo(const TDoorCase& c, std::ostream* out) {
  *out << c.What;
}

class EntryGateDoor : public ::testing::TestWithParam<TDoorCase> {};

TEST_P(EntryGateDoor, ANewcomerWaitsInThePlaceOfTheRightOneOrIsRefused) {
  const TDoorCase& c = GetParam();
  platform::ManualClock clock(Ms(1000));
  TEntryGate gate(clock);
  // Maps (group, address index, place) to the connection id it got, so a case can name the
  // expected connection by position.
  std::map<std::tuple<size_t, uint32_t, size_t>, uint32_t> ids;
  uint32_t conn = 1;
  for (size_t g = 0; g < c.Groups.size(); ++g) {
    const TGroup& group = c.Groups[g];
    // Advancing by the difference of ages makes each group exactly AgeMs old at the end; for ages
    // kGrace + 2 and kGrace + 1, one millisecond passes between the groups.
    if (g > 0)
      clock.Advance(Ms(c.Groups[g - 1].AgeMs - group.AgeMs));
    for (uint32_t a = 0; a < group.Addresses; ++a) {
      for (size_t n = 0; n < group.Each; ++n) {
        ids[{g, a, n}] = conn;
        // Filling the door must never push anyone out.
        ASSERT_TRUE(gate.Arrive(conn++, group.FirstIp + a).MadeWay.empty());
      }
    }
  }
  // Brings the youngest group to its own AgeMs before the newcomer arrives.
  clock.Advance(Ms(c.Groups.back().AgeMs));
  const size_t waiting = gate.WaitingCount();
  const TEntryGate::TArrival arrival = gate.Arrive(conn, c.Newcomer);
  EXPECT_EQ(arrival.Admitted, c.Admitted);
  std::vector<uint32_t> made_way;
  if (c.MadeWay)
    made_way.push_back(ids.at({c.MadeWay->Group, c.MadeWay->Address, c.MadeWay->Nth}));
  EXPECT_EQ(arrival.MadeWay, made_way);
  // The count grows by one for an admitted newcomer and shrinks by one for each connection that
  // made way.
  EXPECT_EQ(gate.WaitingCount(), waiting + (c.Admitted ? 1 : 0) - made_way.size());
}

// Only a newcomer whose own address is at its cap, or a connection past its grace, is pushed out.
// Past the grace, the address with the most connections waiting gives up its oldest, and between
// equally busy addresses the one that came first does.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryGateDoor,
    ::testing::Values(TDoorCase{"AnAddressAtItsCapClosesItsOwnOldestEvenWithinItsGrace",
                                {{kA, 1, kCap, 0}},
                                kA,
                                true,
                                TWho{0, 0, 0}},
                      TDoorCase{"AStrangerBesideAnAddressAtItsCapPushesNoOneOut",
                                {{kA, 1, kCap, 0}},
                                kB,
                                true,
                                std::nullopt},
                      TDoorCase{"FewerThanTheCrowdAtTheirCapsLeaveAPlace",
                                {{kCrowd, TEntryGate::kCrowdAddresses - 1, kCap, 0}},
                                kStranger,
                                true,
                                std::nullopt},
                      TDoorCase{"AFullDoorWithinItsGraceRefusesANewcomer",
                                {{kCrowd, TEntryGate::kCrowdAddresses, kCap, 0}},
                                kStranger,
                                false,
                                std::nullopt},
                      TDoorCase{"AFullDoorLetsANewcomerAtItsCapCloseItsOwn",
                                {{kCrowd, TEntryGate::kCrowdAddresses, kCap, 0}},
                                kCrowd,
                                true,
                                TWho{0, 0, 0}},
                      TDoorCase{"PastTheGraceTheBusiestAddressMakesWayNotTheOldestConnection",
                                {{kB, 1, 1, kGrace + 2},
                                 {kA, 1, kCap, kGrace + 1},
                                 {kCrowd, TEntryGate::kCrowdAddresses - 2, kCap, 0},
                                 {kC, kCap - 1, 1, 0}},
                                kStranger,
                                true,
                                TWho{1, 0, 0}},
                      TDoorCase{"PastTheGraceEquallyBusyAddressesTheFirstComeMakesWay",
                                {{kB, 1, kCap, kGrace + 2},
                                 {kA, 1, kCap, kGrace + 1},
                                 {kCrowd, TEntryGate::kCrowdAddresses - 2, kCap, 0}},
                                kStranger,
                                true,
                                TWho{0, 0, 0}},
                      TDoorCase{"AConnectionJustWithinItsGraceIsNotPushedOut",
                                {{kA, 1, kCap, kGrace - 1},
                                 {kCrowd, TEntryGate::kCrowdAddresses - 1, kCap, 0}},
                                kStranger,
                                false,
                                std::nullopt}),
    [](const auto& info) { return std::string(info.param.What); });

// The door is jammed only while a connection now would be refused.
TEST(EntryGate, TheDoorIsJammedWhileFullOfConnectionsWithinTheirGrace) {
  platform::ManualClock clock(Ms(1000));
  TEntryGate gate(clock);
  uint32_t conn = 1;
  for (uint32_t a = 0; a < TEntryGate::kCrowdAddresses; ++a) {
    for (size_t n = 0; n < kCap; ++n) {
      // The door is never jammed before every crowd address is at its cap.
      EXPECT_FALSE(gate.Jammed());
      gate.Arrive(conn++, kCrowd + a);
    }
  }
  EXPECT_TRUE(gate.Jammed());
  EXPECT_FALSE(gate.Arrive(conn++, kStranger).Admitted);
  // The oldest is now exactly kGrace old, which counts as past its grace; the case at kGrace - 1
  // is still refused.
  clock.Advance(Ms(kGrace));
  EXPECT_FALSE(gate.Jammed()) << "the oldest is past its grace";
  // The stranger is admitted by pushing one connection out, so the door stays full.
  EXPECT_TRUE(gate.Arrive(conn++, kStranger).Admitted);
  // Every crowd connection arrived at the same instant, so the rest are past their grace as well
  // and the door stays unjammed.
  EXPECT_FALSE(gate.Jammed()) << "the others are still past their grace";
}

TEST(EntryGate, WrongPasswordsAreRefusedUncheckedUntilTheWindowHasPassed) {
  platform::ManualClock clock(Ms(1000));
  TEntryGate gate(clock);
  constexpr int64_t kStep = 100;
  // Wrong passwords are counted 100 ms apart, so after the loop the first one is
  // kWrongEntriesPerWindow * 100 ms old.
  for (int i = 0; i < TEntryGate::kWrongEntriesPerWindow; ++i) {
    ASSERT_TRUE(gate.MayTryPassword(kA)) << i;
    gate.CountWrongPassword(kA);
    clock.Advance(Ms(kStep));
  }
  EXPECT_FALSE(gate.MayTryPassword(kA));
  EXPECT_TRUE(gate.MayTryPassword(kB)) << "another address keeps its tries";
  // The window runs from the first wrong password, not from the last refusal.
  const int64_t passed = TEntryGate::kWrongEntriesPerWindow * kStep;
  // This brings the first wrong password to one millisecond short of the window; at exactly the
  // window the address may try again.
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
  // Clear drops both the waiting connections and the wrong-password counts.
  gate.Clear();
  EXPECT_EQ(gate.WaitingCount(), 0u);
  EXPECT_TRUE(gate.MayTryPassword(kA));
}

TEST(EntryGate, TooManyAddressesAtOnceAreRefusedUntilAWindowCloses) {
  platform::ManualClock clock(Ms(1000));
  TEntryGate gate(clock);
  // One wrong password each from kMaxTrackedAddresses addresses fills the table. An address not in
  // it is then refused, though it gave no wrong password, until the window of those entries passes
  // and they expire.
  for (uint32_t i = 0; i < TEntryGate::kMaxTrackedAddresses; ++i)
    gate.CountWrongPassword(kA + i);
  const uint32_t one_more = kA + TEntryGate::kMaxTrackedAddresses;
  EXPECT_FALSE(gate.MayTryPassword(one_more));
  clock.Advance(Ms(TEntryGate::kWrongEntryWindowMs));
  EXPECT_TRUE(gate.MayTryPassword(one_more));
}

}  // namespace
}  // namespace qx
