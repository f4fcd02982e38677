// The real qxlobby while thirty loopback addresses each ask for their allowed
// port checks at once, all aimed at their own ports that never answer: a
// player's check of its own port, asked meanwhile, gets its right answer within
// the game's time for it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "port_check.h"
#include "server/support/lobby_crowd.h"
#include "server/support/lobby_process.h"
#include "server/support/room_port.h"

namespace qxlobby::testing {
namespace {

constexpr int kFirstFloodAddress = 2;  // 127.0.0.2: 127.0.0.1 is the player's
constexpr std::size_t kFloodAddresses = 30;
// Only a guard for a service that never takes the flood: the wait ends once it has, and no
// loaded machine keeps the service from reading it this long.
constexpr std::chrono::seconds kFloodTakenWithin{120};

TEST(LobbyPortCheckFlood, APlayersOwnCheckIsRightWhileThirtyAddressesFloodChecks) {
  TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started()) << lobby.Log();
  TRoomPort own(TRoomPort::TKind::kTcpListener);
  ASSERT_NE(own.Port(), 0);

  const TPortCheckFlood flood(lobby.Port(), LoopbackAddresses(kFirstFloodAddress, kFloodAddresses),
                              kPortChecksPerWindow);
  ASSERT_TRUE(flood.Sent());
  // The player asks once the service has taken every check of the flood.
  EXPECT_TRUE(AwaitPortChecksLogged(lobby, flood.Checks(), kFloodTakenWithin))
      << "the flood was not taken";

  const std::optional<std::string> reply = CheckOwnTcpPort(lobby.Port(), own.Port());
  ASSERT_TRUE(reply.has_value()) << "no answer within the game's time for the check";
  EXPECT_NE(reply->find("@@@"), std::string::npos) << "its open port was told closed: " << *reply;
  EXPECT_EQ(lobby.Stop(), 0);
}

}  // namespace
}  // namespace qxlobby::testing
