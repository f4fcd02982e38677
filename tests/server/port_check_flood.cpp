// The real qxlobby while sixty-four loopback addresses each ask for their
// allowed port checks at once, all aimed at their own ports that never answer:
// their checks hold every one of the service's places, one running and the
// rest waiting behind it for each address. A new player's connections are
// still taken, its own check of its own port gets the right answer and its
// login is answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http_server.h"
#include "lobby_options.h"
#include "port_check.h"
#include "server/support/lobby_crowd.h"
#include "server/support/lobby_from.h"
#include "server/support/lobby_process.h"
#include "server/support/room_port.h"

namespace qxlobby::testing {
namespace {

constexpr int kFirstFloodAddress = 2;  // 127.0.0.2: 127.0.0.1 is the player's
constexpr const char* kPlayerAddress = "127.0.0.1";
// Twice the addresses it takes to fill every place with connections: their
// checks alone, at the allowed number each, come to every place.
constexpr std::size_t kFloodAddresses = 2 * kAddressesToFillEveryPlace;
// The flood's checks wait on their connects for longer than the test runs, so
// each address's first check runs, and the rest wait, until the test ends.
const std::vector<std::string> kChecksOutlastTheTest = {"--port-check-timeout",
                                                        std::to_string(kMaxPortCheckTimeoutS)};

TEST(LobbyPortCheckFlood,
     ANewPlayerIsTakenAndItsOwnCheckIsRightWhileSixtyFourAddressesFloodChecks) {
  TLobbyProcess lobby(kChecksOutlastTheTest);
  ASSERT_TRUE(lobby.Started()) << lobby.Log();
  TRoomPort own(TRoomPort::TKind::kTcpListener);
  ASSERT_NE(own.Port(), 0);

  const TPortCheckFlood flood(lobby.Port(), LoopbackAddresses(kFirstFloodAddress, kFloodAddresses),
                              kPortChecksPerWindow);
  ASSERT_TRUE(flood.Sent());
  ASSERT_EQ(flood.Checks(), THttpLimits{}.Connections) << "the flood is to hold every place";
  // The player comes once the service has taken every check of the flood.
  ASSERT_TRUE(AwaitPortChecksLogged(lobby, flood.Checks())) << "the flood was not taken";

  const std::optional<std::string> reply = CheckOwnTcpPort(lobby.Port(), own.Port());
  ASSERT_TRUE(reply.has_value()) << "the player's connection was refused";
  EXPECT_NE(reply->find("@@@"), std::string::npos) << "its open port was told closed: " << *reply;
  const std::string login =
      AskLobbyFrom(lobby.Port(), kPlayerAddress, {{"q", "login"}, {"qx_name", "player"}});
  EXPECT_EQ(ValueIn(login, "err"), "0") << "the player's login: " << login;
  EXPECT_EQ(lobby.Stop(), 0);
}

}  // namespace
}  // namespace qxlobby::testing
