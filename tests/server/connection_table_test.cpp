// The count of open connections per source address and in all.
#include "connection_table.h"

#include <gtest/gtest.h>

namespace qxlobby::testing {
namespace {

constexpr std::size_t kPerAddress = 2;
constexpr std::size_t kTotal = 3;

TEST(ConnectionTable, EachAddressKeepsItsShareWithinTheWholeTable) {
  TConnectionTable table(kPerAddress, kTotal);
  EXPECT_TRUE(table.Admit("192.0.2.1"));
  EXPECT_TRUE(table.Admit("192.0.2.1"));
  EXPECT_FALSE(table.Admit("192.0.2.1")) << "over the address's share";
  EXPECT_TRUE(table.Admit("192.0.2.2"));
  EXPECT_FALSE(table.Admit("192.0.2.3")) << "over the whole table";
  table.Release("192.0.2.1");
  EXPECT_TRUE(table.Admit("192.0.2.3")) << "a released connection frees a place in all";
  EXPECT_FALSE(table.Admit("192.0.2.1"));
}

TEST(ConnectionTable, ASlotReleasesItsConnectionWhenItGoes) {
  TConnectionTable table(1, kTotal);
  ASSERT_TRUE(table.Admit("192.0.2.1"));
  {
    const TConnectionSlot slot(table, "192.0.2.1");
    EXPECT_FALSE(table.Admit("192.0.2.1"));
  }
  // A release of an address never admitted changes nothing.
  table.Release("198.51.100.1");
  EXPECT_TRUE(table.Admit("192.0.2.1"));
  EXPECT_TRUE(table.Admit("192.0.2.2"));
  EXPECT_TRUE(table.Admit("192.0.2.3"));
  EXPECT_FALSE(table.Admit("192.0.2.4")) << "the whole table is full";
}

}  // namespace
}  // namespace qxlobby::testing
