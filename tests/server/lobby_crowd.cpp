// The real qxlobby against crowds from many loopback addresses: connections
// that never complete a request (silent, slow headers, slow bodies, kept alive
// and idle), held and reopened as soon as the service closes them, while a
// player polls with a new connection for every request, as the game does. The
// player is answered every time.
#include <gtest/gtest.h>

#include <string>

#include "http_server.h"
#include "server/support/lobby_attack.h"
#include "server/support/lobby_crowd.h"
#include "server/support/lobby_process.h"

namespace qxlobby::testing {
namespace {

// Held connections are closed by a deadline of a second, so the crowd reopens
// them many times within the test.
const std::vector<std::string> kShortDeadline = {"--request-deadline", "1"};
constexpr int kFirstCrowdAddress = 2;  // 127.0.0.2: 127.0.0.1 is the player's

struct TCrowdCase {
  const char* Name;
  std::size_t Addresses;
  std::size_t PerAddress;
};

// Twenty addresses, each with twice the connections it may keep; and forty,
// each with as many as it may keep, more than all the places together.
const TCrowdCase kCrowds[] = {
    {"TwentyAddressesOverTheirShare", 20, 2 * THttpLimits{}.ConnectionsPerAddress},
    {"FortyAddressesOverEveryPlace", 40, THttpLimits{}.ConnectionsPerAddress},
};

void PrintTo(const TCrowdCase& crowd_case, std::ostream* out) {
  *out << crowd_case.Name;
}

class LobbyCrowd : public ::testing::TestWithParam<TCrowdCase> {};

TEST_P(LobbyCrowd, APlayerIsAnsweredWhileUnfinishedConnectionsAreHeldAndReopened) {
  const TCrowdCase& crowd_case = GetParam();
  TLobbyProcess lobby(kShortDeadline);
  ASSERT_TRUE(lobby.Started()) << lobby.Log();
  TPollingPlayer player(lobby.Port(), "player", TPlayerConnection::kOnePerRequest);
  ASSERT_TRUE(player.Poll());

  TCrowdPlan plan;
  plan.Port = lobby.Port();
  plan.Addresses = LoopbackAddresses(kFirstCrowdAddress, crowd_case.Addresses);
  plan.PerAddress = crowd_case.PerAddress;
  TLobbyCrowd crowd(plan);
  while (!crowd.Done()) {
    player.Poll();
  }
  const TCrowdTally tally = crowd.Finish();

  EXPECT_EQ(player.Failures(), 0u) << "of " << player.Times().size() + player.Failures();
  EXPECT_GE(tally.Closed, plan.Addresses.size() * plan.PerAddress * plan.ClosesEach);
  RecordProperty("player_polls", std::to_string(player.Times().size()));
  RecordProperty("crowd_opened", std::to_string(tally.Opened));
  EXPECT_TRUE(player.Poll()) << "still serving after the crowd";
  EXPECT_EQ(lobby.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Crowds, LobbyCrowd, ::testing::ValuesIn(kCrowds),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qxlobby::testing
