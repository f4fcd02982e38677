// The real qxlobby against crowds from many loopback addresses: connections
// that never complete a request (silent, slow headers, slow bodies, kept alive
// and idle), held and reopened as soon as the service closes them, while a
// player polls with a new connection for every request, as the game does. The
// player is answered every time.
#include <gtest/gtest.h>

#include <string>

#include "server/support/lobby_attack.h"
#include "server/support/lobby_crowd.h"
#include "server/support/lobby_process.h"

namespace qxlobby::testing {

// The test's name for a crowd (found beside the type).
void PrintTo(const TCrowdCase& crowd_case, std::ostream* out) {
  *out << crowd_case.Name;
}

namespace {

// Held connections are closed by a deadline of a second, so the crowd reopens
// them many times within the test.
const std::vector<std::string> kShortDeadline = {"--request-deadline", "1"};

class LobbyCrowd : public ::testing::TestWithParam<TCrowdCase> {};

TEST_P(LobbyCrowd, APlayerIsAnsweredWhileUnfinishedConnectionsAreHeldAndReopened) {
  const TCrowdCase& crowd_case = GetParam();
  TLobbyProcess lobby(kShortDeadline);
  ASSERT_TRUE(lobby.Started()) << lobby.Log();
  TPollingPlayer player(lobby.Port(), "player", TPlayerConnection::kOnePerRequest);
  ASSERT_TRUE(player.Poll());

  const TCrowdPlan plan = PlanOf(crowd_case, lobby.Port());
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

INSTANTIATE_TEST_SUITE_P(Crowds, LobbyCrowd, ::testing::ValuesIn(CrowdCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qxlobby::testing
