// The real qxlobby while thirty loopback addresses each ask for their allowed
// port checks at once, all aimed at their own ports that never answer: a
// player's check of its own port, asked meanwhile, gets its right answer within
// the game's time for it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "port_check.h"
#include "server/support/lobby_crowd.h"
#include "server/support/lobby_process.h"
#include "server/support/room_port.h"

namespace qxlobby::testing {
namespace {

constexpr int kFirstFloodAddress = 2;  // 127.0.0.2: 127.0.0.1 is the player's
constexpr std::size_t kFloodAddresses = 30;
constexpr std::string_view kPortCheckLogged = " port check tcp ";
// How long the service may take to have read the whole flood; a limit for a
// service that never takes it, not a figure.
constexpr std::chrono::seconds kFloodTakenWithin{8};
constexpr std::chrono::milliseconds kLogPoll{20};

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

TEST(LobbyPortCheckFlood, APlayersOwnCheckIsRightWhileThirtyAddressesFloodChecks) {
  TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started()) << lobby.Log();
  TRoomPort own(TRoomPort::TKind::kTcpListener);
  ASSERT_NE(own.Port(), 0);

  const TPortCheckFlood flood(lobby.Port(), LoopbackAddresses(kFirstFloodAddress, kFloodAddresses),
                              kPortChecksPerWindow);
  ASSERT_TRUE(flood.Sent());
  // The player asks once the service has taken every check of the flood.
  const auto give_up = std::chrono::steady_clock::now() + kFloodTakenWithin;
  while (Count(lobby.Log(), kPortCheckLogged) < flood.Checks() &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(kLogPoll);
  }
  EXPECT_EQ(Count(lobby.Log(), kPortCheckLogged), flood.Checks()) << "the flood was not taken";

  const std::optional<std::string> reply = CheckOwnTcpPort(lobby.Port(), own.Port());
  ASSERT_TRUE(reply.has_value()) << "no answer within the game's time for the check";
  EXPECT_NE(reply->find("@@@"), std::string::npos) << "its open port was told closed: " << *reply;
  EXPECT_EQ(lobby.Stop(), 0);
}

}  // namespace
}  // namespace qxlobby::testing
