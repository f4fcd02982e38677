// A player's poll of the real qxlobby on 127.0.0.1, answered unloaded and
// while 200 slow-header connections, a 200 MB header flood and a 300 MB
// chunked body attack it from other loopback addresses. Reports the player's
// median and 99th-percentile answer times (goal under attack: p99 < 100 ms)
// and the service's peak resident size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "http_server.h"
#include "server/support/lobby_attack.h"
#include "server/support/lobby_process.h"

namespace {

using qxlobby::testing::Percentile;
using qxlobby::testing::TAttackPlan;
using qxlobby::testing::TLobbyAttack;
using qxlobby::testing::TLobbyProcess;
using qxlobby::testing::TPollingPlayer;

constexpr int kMedian = 500;
constexpr int kP99 = 990;
constexpr double kUsPerMs = 1000.0;
constexpr double kBytesPerMiB = 1024.0 * 1024.0;
constexpr int kUnloadedPolls = 2000;

void Report(benchmark::State& state, const TPollingPlayer& player, const TLobbyProcess& lobby) {
  state.counters["polls"] = static_cast<double>(player.Times().size());
  state.counters["failures"] = static_cast<double>(player.Failures());
  state.counters["p50_ms"] = Percentile(player.Times(), kMedian) / kUsPerMs;
  state.counters["p99_ms"] = Percentile(player.Times(), kP99) / kUsPerMs;
  state.counters["peak_rss_MiB"] =
      static_cast<double>(qxlobby::testing::PeakResidentBytes(lobby.Pid())) / kBytesPerMiB;
}

void BM_PollUnloaded(benchmark::State& state) {
  TLobbyProcess lobby;
  TPollingPlayer player(lobby.Port(), "player");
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

BENCHMARK(BM_PollUnloaded)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PollUnderAttack)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
