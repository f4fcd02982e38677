// The table of tickets withdrawn before their request came: kept for a while, and bounded so
// that a flood from a few addresses neither grows it nor pushes out another address's ticket.
#include "withdrawn_tickets.h"

#include <gtest/gtest.h>

#include <string>

namespace qxlobby {
namespace {

constexpr std::int64_t kKeepMs = 300'000;
constexpr std::int64_t kStartMs = 1'000'000;
constexpr const char* kPlayer = "192.0.2.10";
constexpr const char* kFlooder = "192.0.2.66";

std::string Ticket(std::size_t i) {
  return "t" + std::to_string(i);
}

TEST(WithdrawnTickets, KeepsATicketForItsAddressForAWhile) {
  TWithdrawnTickets tickets(kKeepMs);
  tickets.Keep(kPlayer, "abc", kStartMs);
  EXPECT_TRUE(tickets.Holds(kPlayer, "abc", kStartMs + kKeepMs));
  EXPECT_FALSE(tickets.Holds(kFlooder, "abc", kStartMs)) << "another address's request";
  EXPECT_FALSE(tickets.Holds(kPlayer, "abd", kStartMs));
  EXPECT_FALSE(tickets.Holds(kPlayer, "abc", kStartMs + kKeepMs + 1));
  tickets.Keep(kPlayer, "abc", kStartMs + kKeepMs);  // withdrawn again: kept again
  EXPECT_TRUE(tickets.Holds(kPlayer, "abc", kStartMs + 2 * kKeepMs));
  EXPECT_EQ(tickets.Size(), 1u);
}

TEST(WithdrawnTickets, AFloodFromOneAddressKeepsOnlyItsNewestAndNoOtherAddressLosesOne) {
  TWithdrawnTickets tickets(kKeepMs);
  tickets.Keep(kPlayer, "mine", kStartMs);
  constexpr std::size_t kFlood = 10'000;
  for (std::size_t i = 0; i < kFlood; ++i) {
    tickets.Keep(kFlooder, Ticket(i), kStartMs);
  }
  EXPECT_EQ(tickets.Size(), 1 + TWithdrawnTickets::kMaxPerAddress);
  EXPECT_TRUE(tickets.Holds(kFlooder, Ticket(kFlood - 1), kStartMs));
  EXPECT_FALSE(tickets.Holds(kFlooder, Ticket(0), kStartMs));
  EXPECT_TRUE(tickets.Holds(kPlayer, "mine", kStartMs));
}

TEST(WithdrawnTickets, AFullTableMakesWayFromTheAddressHoldingTheMost) {
  TWithdrawnTickets tickets(kKeepMs);
  tickets.Keep(kPlayer, "mine", kStartMs);
  // Fewer addresses than the table's share each: full only once every one holds its most.
  constexpr std::size_t kAddresses =
      TWithdrawnTickets::kMaxTickets / TWithdrawnTickets::kMaxPerAddress;
  for (std::size_t a = 0; a < kAddresses; ++a) {
    for (std::size_t i = 0; i < TWithdrawnTickets::kMaxPerAddress; ++i) {
      tickets.Keep("198.51." + std::to_string(a / 256) + "." + std::to_string(a % 256), Ticket(i),
                   kStartMs);
    }
  }
  EXPECT_EQ(tickets.Size(), TWithdrawnTickets::kMaxTickets);
  EXPECT_TRUE(tickets.Holds(kPlayer, "mine", kStartMs)) << "the player held the fewest";
  // Expired tickets make way first.
  constexpr const char* kNewcomer = "203.0.113.5";
  tickets.Keep(kNewcomer, "later", kStartMs + kKeepMs + 1);
  EXPECT_EQ(tickets.Size(), 1u);
  EXPECT_TRUE(tickets.Holds(kNewcomer, "later", kStartMs + kKeepMs + 1));
}

// A flood from more addresses than the table holds tickets, each withdrawing one, as the
// player withdraws its own among them: the tickets that go are the oldest, whatever the
// addresses' text (the player's sorts before every flooder's).
TEST(WithdrawnTickets, AmongAddressesHoldingAsManyTheOldestTicketGoes) {
  struct TCase {
    const char* What;
    std::size_t FloodBefore;  // flood withdrawals before the player's
    bool Held;                // the player's ticket afterwards
  };
  // A little more than the table holds: a few tickets have to go.
  constexpr std::size_t kFlood = TWithdrawnTickets::kMaxTickets + 4;
  constexpr std::size_t kFewNewer = 100;
  const TCase kCases[] = {
      {"a few newer than the player's", kFlood - kFewNewer, true},
      {"the table's worth newer than the player's", 0, false},
  };
  const auto flooder = [](std::size_t i) {
    return "198.51." + std::to_string(i / 256) + "." + std::to_string(i % 256);
  };
  for (const TCase& c : kCases) {
    TWithdrawnTickets tickets(kKeepMs);
    for (std::size_t i = 0; i < kFlood; ++i) {
      if (i == c.FloodBefore) {
        tickets.Keep(kPlayer, "mine", kStartMs);
      }
      tickets.Keep(flooder(i), Ticket(i), kStartMs);
    }
    EXPECT_EQ(tickets.Size(), TWithdrawnTickets::kMaxTickets) << c.What;
    EXPECT_EQ(tickets.Holds(kPlayer, "mine", kStartMs), c.Held) << c.What;
    // The flood's oldest went, then none of the newer.
    const std::size_t gone = kFlood + 1 - TWithdrawnTickets::kMaxTickets - (c.Held ? 0 : 1);
    EXPECT_FALSE(tickets.Holds(flooder(gone - 1), Ticket(gone - 1), kStartMs)) << c.What;
    EXPECT_TRUE(tickets.Holds(flooder(gone), Ticket(gone), kStartMs)) << c.What;
  }
}

}  // namespace
}  // namespace qxlobby
