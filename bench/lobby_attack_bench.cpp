// A player against the real qxlobby on 127.0.0.1, unloaded and under attack
// from other loopback addresses, all in one run:
//  - polls over one kept-alive connection, unloaded and while 200 slow-header
//    connections, a 200 MB header flood and a 300 MB chunked body attack;
//  - polls with a new connection for every request (as the game's client),
//    unloaded and while a crowd holds connections that never complete a
//    request (silent, slow headers, slow bodies, kept alive and idle) and
//    reopens each as the request deadline (10 s) closes it: 20 addresses x 32
//    (twice their share), and 40 x 16 (more than every place);
//  - checks its own open TCP port, unloaded and while 30 addresses, then 64
//    (every place), each ask for their 8 allowed checks of their own ports
//    that never answer.
// Reports the player's failures (goal 0), median and 99th-percentile answer
// times (goal for a poll under attack: p99 < 100 ms; for the port check under
// the flood: within a second of its own unloaded check) and the service's
// peak resident size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "http_server.h"
#include "port_check.h"
#include "server/support/lobby_attack.h"
#include "server/support/lobby_crowd.h"
#include "server/support/lobby_process.h"
#include "server/support/room_port.h"

namespace {

using qxlobby::testing::Percentile;
using qxlobby::testing::TAttackPlan;
using qxlobby::testing::TLobbyAttack;
using qxlobby::testing::TLobbyProcess;
using qxlobby::testing::TPlayerConnection;
using qxlobby::testing::TPollingPlayer;
using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

constexpr int kMedian = 500;
constexpr int kP99 = 990;
constexpr double kUsPerMs = 1000.0;
constexpr double kBytesPerMiB = 1024.0 * 1024.0;
constexpr int kUnloadedPolls = 2000;
constexpr int kFirstAttackAddress = 2;  // 127.0.0.2: 127.0.0.1 is the player's
// Port-check floods: fewer addresses than fill every place with connections,
// and enough that their checks alone hold every place.
constexpr std::int64_t kFewFloodAddresses = 30;
constexpr std::int64_t kEveryPlaceFloodAddresses = 64;

void Report(benchmark::State& state, const std::vector<microseconds>& times, std::size_t failures,
            const TLobbyProcess& lobby) {
  state.counters["answers"] = static_cast<double>(times.size());
  state.counters["failures"] = static_cast<double>(failures);
  state.counters["p50_ms"] = Percentile(times, kMedian) / kUsPerMs;
  state.counters["p99_ms"] = Percentile(times, kP99) / kUsPerMs;
  state.counters["peak_rss_MiB"] =
      static_cast<double>(qxlobby::testing::PeakResidentBytes(lobby.Pid())) / kBytesPerMiB;
}

void Report(benchmark::State& state, const TPollingPlayer& player, const TLobbyProcess& lobby) {
  Report(state, player.Times(), player.Failures(), lobby);
}

TPlayerConnection ConnectionOf(const benchmark::State& state) {
  return state.range(0) == 0 ? TPlayerConnection::kKeptAlive : TPlayerConnection::kOnePerRequest;
}

// Arg: 0 one kept-alive connection, 1 a new connection for every poll.
void BM_PollUnloaded(benchmark::State& state) {
  TLobbyProcess lobby;
  TPollingPlayer player(lobby.Port(), "player", ConnectionOf(state));
  for (auto _ : state) {
    for (int i = 0; i < kUnloadedPolls; ++i) {
      player.Poll();
    }
  }
  Report(state, player, lobby);
}

void BM_PollUnderAttack(benchmark::State& state) {
  TLobbyProcess lobby;
  TPollingPlayer player(lobby.Port(), "player");
  for (auto _ : state) {
    TAttackPlan plan;
    plan.Port = lobby.Port();
    plan.SlowShare = qxlobby::THttpLimits{}.ConnectionsPerAddress;
    TLobbyAttack attack(plan);
    while (!attack.Done()) {
      player.Poll();
    }
    attack.Finish();
  }
  Report(state, player, lobby);
}

// Arg: the crowd, an index of CrowdCases().
void BM_PollUnderCrowd(benchmark::State& state) {
  TLobbyProcess lobby;
  TPollingPlayer player(lobby.Port(), "player", TPlayerConnection::kOnePerRequest);
  const qxlobby::testing::TCrowdCase crowd_case =
      qxlobby::testing::CrowdCases().at(static_cast<std::size_t>(state.range(0)));
  state.SetLabel(crowd_case.Name);
  qxlobby::testing::TCrowdTally tally;
  for (auto _ : state) {
    qxlobby::testing::TLobbyCrowd crowd(qxlobby::testing::PlanOf(crowd_case, lobby.Port()));
    while (!crowd.Done()) {
      player.Poll();
    }
    tally = crowd.Finish();
  }
  Report(state, player, lobby);
  state.counters["crowd_opened"] = static_cast<double>(tally.Opened);
}

// Arg: the addresses flooding port checks (0: unloaded). The player checks its
// open port as often as it may in a minute, once the flood is taken.
void BM_PortCheck(benchmark::State& state) {
  TLobbyProcess lobby;
  const qxlobby::testing::TRoomPort own(qxlobby::testing::TRoomPort::TKind::kTcpListener);
  std::vector<microseconds> times;
  std::size_t failures = 0;
  for (auto _ : state) {
    std::unique_ptr<qxlobby::testing::TPortCheckFlood> flood;
    const auto flood_addresses = static_cast<std::size_t>(state.range(0));
    if (flood_addresses > 0) {
      flood = std::make_unique<qxlobby::testing::TPortCheckFlood>(
          lobby.Port(), qxlobby::testing::LoopbackAddresses(kFirstAttackAddress, flood_addresses),
          qxlobby::kPortChecksPerWindow);
      failures += qxlobby::testing::AwaitPortChecksLogged(lobby, flood->Checks()) ? 0 : 1;
    }
    for (int i = 0; i < qxlobby::kPortChecksPerWindow; ++i) {
      const Clock::time_point start = Clock::now();
      const auto reply = qxlobby::testing::CheckOwnTcpPort(lobby.Port(), own.Port());
      if (reply && reply->find("@@@") != std::string::npos) {
        times.push_back(std::chrono::duration_cast<microseconds>(Clock::now() - start));
      } else {
        ++failures;
      }
    }
  }
  Report(state, times, failures, lobby);
}

BENCHMARK(BM_PollUnloaded)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PollUnderAttack)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PollUnderCrowd)
    ->DenseRange(0, static_cast<std::int64_t>(qxlobby::testing::CrowdCases().size()) - 1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortCheck)
    ->Arg(0)
    ->Arg(kFewFloodAddresses)
    ->Arg(kEveryPlaceFloodAddresses)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
