// The places of open connections: a share per source address within the
// whole table, way made by unfinished connections when every place is taken,
// and closing connections counted apart.
#include "connection_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "http_server.h"

namespace qxlobby::testing {
namespace {

constexpr std::size_t kPerAddress = 2;
constexpr std::size_t kPlaces = 3;
constexpr std::size_t kClosing = 1;
constexpr TConnectionLimits kLimits{kPerAddress, kPlaces, kClosing};

// A connection that counts how often it was told to make way.
struct TFakeConnection final : TMakesWay {
  void MakeWay() override { ++made_way; }
  int made_way = 0;
};

// Connections admitted to one table, each with its fake.
class TAdmitted {
 public:
  explicit TAdmitted(TConnectionTable& table) : table_(table) {}
  // The id of a newcomer from `address` (kNoConnection when refused).
  TConnectionId Admit(const std::string& address) {
    connections_.push_back(std::make_shared<TFakeConnection>());
    const TAdmission admission = table_.Admit(address, connections_.back());
    if (admission.MadeWay) {
      admission.MadeWay->MakeWay();
    }
    ids_.push_back(admission.Id);
    return admission.Id;
  }
  // How often the connection admitted as `id` was told to make way.
  int MadeWay(TConnectionId id) const {
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      if (ids_[i] == id) {
        return connections_[i]->made_way;
      }
    }
    return 0;
  }

 private:
  TConnectionTable& table_;
  std::vector<std::shared_ptr<TFakeConnection>> connections_;
  std::vector<TConnectionId> ids_;
};

TEST(ConnectionTable, EachAddressKeepsItsShareWithinTheWholeTable) {
  TConnectionTable table(kLimits);
  TAdmitted admitted(table);
  const TConnectionId first = admitted.Admit("192.0.2.1");
  ASSERT_NE(first, kNoConnection);
  ASSERT_TRUE(table.Answering(first));
  ASSERT_TRUE(table.Answering(admitted.Admit("192.0.2.1")));
  EXPECT_EQ(admitted.Admit("192.0.2.1"), kNoConnection) << "over the address's share";
  ASSERT_TRUE(table.Answering(admitted.Admit("192.0.2.2")));
  EXPECT_EQ(admitted.Admit("192.0.2.3"), kNoConnection) << "every place is being answered";
  table.Release(first);
  EXPECT_TRUE(table.Answering(admitted.Admit("192.0.2.3"))) << "a released place is free in all";
  EXPECT_EQ(admitted.Admit("192.0.2.1"), kNoConnection) << "the whole table is full again";
}

// The service's own limits: fewer addresses than it takes to fill every place,
// each holding all it can, leave a place free, whoever waits or is answered.
TEST(ConnectionTable, TheServicesPlacesAreNotFilledByFewerThanTheirAddresses) {
  const THttpLimits limits;
  TConnectionTable table(
      {limits.ConnectionsPerAddress, limits.Connections, limits.ClosingConnections});
  TAdmitted admitted(table);
  for (std::size_t address = 0; address + 1 < kAddressesToFillEveryPlace; ++address) {
    for (std::size_t i = 0; i <= limits.ConnectionsPerAddress; ++i) {
      table.Answering(admitted.Admit("198.51.100." + std::to_string(address)));
    }
  }
  const TConnectionId newcomer = admitted.Admit("203.0.113.1");
  ASSERT_NE(newcomer, kNoConnection);
  EXPECT_EQ(admitted.MadeWay(newcomer), 0);
}

// A holds two places, B one (the oldest wait): A's older wait makes way, then,
// with every address holding one, the oldest wait of all.
TEST(ConnectionTable, TheOldestWaitingOfTheAddressHoldingMostMakesWay) {
  TConnectionTable table({kPerAddress, kPlaces, kClosing});
  TAdmitted admitted(table);
  const TConnectionId slow_b = admitted.Admit("192.0.2.2");
  const TConnectionId older_a = admitted.Admit("192.0.2.1");
  const TConnectionId newer_a = admitted.Admit("192.0.2.1");
  // Every place is taken: A holds the most, and its older wait makes way.
  const TConnectionId c = admitted.Admit("192.0.2.3");
  ASSERT_NE(c, kNoConnection);
  EXPECT_EQ(admitted.MadeWay(older_a), 1);
  EXPECT_EQ(admitted.MadeWay(slow_b), 0) << "the slow request of an address holding less stays";
  EXPECT_FALSE(table.Answering(older_a)) << "its request, should it arrive, is not answered";
  table.Release(older_a);  // changes nothing: its place is already given
  // Now every address holds one: the oldest wait of all makes way.
  ASSERT_NE(admitted.Admit("192.0.2.4"), kNoConnection);
  EXPECT_EQ(admitted.MadeWay(slow_b), 1);
  EXPECT_EQ(admitted.MadeWay(newer_a), 0);
  EXPECT_EQ(admitted.MadeWay(c), 0);
}

TEST(ConnectionTable, AConnectionBackToWaitingIsYoungerThanTheOthers) {
  TConnectionTable table(kLimits);
  TAdmitted admitted(table);
  const TConnectionId kept_alive = admitted.Admit("192.0.2.1");
  const TConnectionId second = admitted.Admit("192.0.2.2");
  const TConnectionId third = admitted.Admit("192.0.2.3");
  ASSERT_TRUE(table.Answering(kept_alive));
  table.Waiting(kept_alive);  // its reply went; it waits for its next request
  ASSERT_NE(admitted.Admit("192.0.2.4"), kNoConnection);
  EXPECT_EQ(admitted.MadeWay(second), 1);
  EXPECT_EQ(admitted.MadeWay(kept_alive), 0);
  EXPECT_EQ(admitted.MadeWay(third), 0);
}

TEST(ConnectionTable, AClosingConnectionLeavesItsAddressRoomWithinTheClosingBound) {
  TConnectionTable table({1, kPlaces, kClosing});
  TAdmitted admitted(table);
  const TConnectionId first = admitted.Admit("192.0.2.1");
  ASSERT_TRUE(table.Answering(first));
  EXPECT_TRUE(table.Closing(first)) << "it may linger";
  const TConnectionId second = admitted.Admit("192.0.2.1");
  ASSERT_NE(second, kNoConnection) << "the closing one counts no more against its address";
  ASSERT_TRUE(table.Answering(second));
  EXPECT_FALSE(table.Closing(second)) << "the closing bound is reached: it closes at once";
  EXPECT_EQ(admitted.Admit("192.0.2.1"), kNoConnection) << "and holds its place until then";
  table.Release(second);
  const TConnectionId third = admitted.Admit("192.0.2.1");
  ASSERT_NE(third, kNoConnection);
  ASSERT_TRUE(table.Answering(third));
  EXPECT_FALSE(table.Closing(third)) << "the first still lingers";
  table.Release(first);
  table.Release(third);
  const TConnectionId fourth = admitted.Admit("192.0.2.1");
  ASSERT_TRUE(table.Answering(fourth));
  EXPECT_TRUE(table.Closing(fourth));
}

TEST(ConnectionTable, ASlotReleasesItsConnectionWhenItGoes) {
  TConnectionTable table({1, kPlaces, kClosing});
  const auto connection = std::make_shared<TFakeConnection>();
  {
    TConnectionSlot slot(table, "192.0.2.1");
    ASSERT_TRUE(slot.Admit(connection));
    EXPECT_EQ(slot.Address(), "192.0.2.1");
    TConnectionSlot over(table, "192.0.2.1");
    EXPECT_FALSE(over.Admit(connection)) << "over the address's share";
  }
  TConnectionSlot again(table, "192.0.2.1");
  EXPECT_TRUE(again.Admit(connection));
}

}  // namespace
}  // namespace qxlobby::testing
