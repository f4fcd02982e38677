// The real qxlobby while thousands of loopback addresses each withdraw a request of their
// own, more than the service keeps tickets for: a player's login withdrawn before it came,
// among them, still does nothing when it comes late, so the player is never left logged in
// as a ghost the game knows nothing of.
#include <gtest/gtest.h>

#include <string>

#include "server/support/lobby_crowd.h"
#include "server/support/lobby_from.h"
#include "server/support/lobby_process.h"
#include "withdrawn_tickets.h"

namespace qxlobby::testing {
namespace {

constexpr int kFirstFloodAddress = 2;  // 127.0.0.2: 127.0.0.1 is the player's
constexpr const char* kPlayerAddress = "127.0.0.1";
// A few more addresses than the service keeps tickets, each withdrawing one: some must go.
constexpr std::size_t kFloodAddresses = TWithdrawnTickets::kMaxTickets + 4;
// The player withdraws late in the flood: the withdrawals after its own are fewer than the
// tickets kept.
constexpr std::size_t kFloodAfterPlayer = 100;
constexpr const char* kPlayerTicket = "0123456789abcdef0123456789abcdef";
constexpr const char* kOk = "0";
constexpr const char* kWithdrawnErr = "13";

TEST(LobbyWithdrawalFlood, ALoginWithdrawnAmongThousandsOfAddressesStaysWithdrawn) {
  TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started()) << lobby.Log();
  const std::vector<std::string> flood = LoopbackAddresses(kFirstFloodAddress, kFloodAddresses);
  std::size_t unanswered = 0;
  for (std::size_t i = 0; i < flood.size(); ++i) {
    if (i == flood.size() - kFloodAfterPlayer) {
      const std::string withdrawn = AskLobbyFrom(lobby.Port(), kPlayerAddress,
                                                 {{"q", "withdraw"}, {"qx_tkt", kPlayerTicket}});
      ASSERT_EQ(ValueIn(withdrawn, "err"), kOk) << withdrawn;
    }
    const std::string answer = AskLobbyFrom(
        lobby.Port(), flood[i], {{"q", "withdraw"}, {"qx_tkt", "flood" + std::to_string(i)}});
    unanswered += ValueIn(answer, "err") == kOk ? 0 : 1;
  }
  EXPECT_EQ(unanswered, 0u);

  // The login the game gave up on arrives at last.
  const std::string late = AskLobbyFrom(
      lobby.Port(), kPlayerAddress,
      {{"q", "login"}, {"qx_name", "player"}, {"qx_tkt", kPlayerTicket}, {"ch_ln", "0"}});
  EXPECT_EQ(ValueIn(late, "err"), kWithdrawnErr) << "a ghost login was taken:\n" << late;
  EXPECT_EQ(ValueIn(late, "key"), "");
  EXPECT_EQ(lobby.Stop(), 0);
}

}  // namespace
}  // namespace qxlobby::testing
