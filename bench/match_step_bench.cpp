// The cost of one match step of a computer-against-computer match (no
// drawing), and of saving, packing, unpacking and restoring one snapshot with
// the resynchronisation dumps off; a separate figure times packing with the
// dumps written (into a scratch folder). The match reads its game data from
// the folder named by QX_DATA_DIR (the folder that holds data/, as qxsim's
// --data).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/random.h"
#include "match/headless_match.h"

namespace {

std::unique_ptr<qx::THeadlessMatch> LoadedMatch(benchmark::State& state) {
  const char* dir = std::getenv("QX_DATA_DIR");
  if (dir == nullptr) {
    state.SkipWithError("set QX_DATA_DIR to the folder that holds data/");
    return nullptr;
  }
  auto m = std::make_unique<qx::THeadlessMatch>();
  if (const qx::THeadlessLoad loaded = m->Load(dir); !loaded.ok()) {
    state.SkipWithError(loaded.reason.c_str());
    return nullptr;
  }
  m->Block->WriteDumps = false;
  return m;
}

void BM_MatchStep(benchmark::State& state) {
  auto m = LoadedMatch(state);
  if (!m) {
    return;
  }
  uint32_t seed = 1;
  m->Start({seed, -1, -1, 2, -1});
  for (auto _ : state) {
    if (m->Step()) {
      m->Start({++seed, -1, -1, 2, -1});
    }
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MatchStep);

// A match 2,000 frames in, so the snapshot holds a match under way.
std::unique_ptr<qx::THeadlessMatch> MatchUnderWay(benchmark::State& state) {
  auto m = LoadedMatch(state);
  if (m) {
    m->Start({7, -1, -1, 2, -1});
    for (int i = 0; i < 2000; ++i) {
      m->Step();
    }
  }
  return m;
}

void BM_SnapshotSave(benchmark::State& state) {
  auto m = MatchUnderWay(state);
  if (!m) {
    return;
  }
  for (auto _ : state) {
    m->Block->SnapshotSave(true, m->Frame());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SnapshotSave);

void BM_SnapshotSaveAndPack(benchmark::State& state) {
  auto m = MatchUnderWay(state);
  if (!m) {
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(m->SavePacked().size());
  }
}
BENCHMARK(BM_SnapshotSaveAndPack);

void BM_SnapshotUnpackAndRestore(benchmark::State& state) {
  auto m = MatchUnderWay(state);
  if (!m) {
    return;
  }
  const std::vector<uint8_t> packed = m->SavePacked();
  state.counters["packed bytes"] = static_cast<double>(packed.size());
  for (auto _ : state) {
    if (!m->RestorePacked(packed)) {
      state.SkipWithError("restore refused");
      return;
    }
  }
}
BENCHMARK(BM_SnapshotUnpackAndRestore);

// Packing as a host does it with the diagnostic dumps on: the raw and the
// packed snapshot written as files, here into a scratch folder.
void BM_SnapshotSaveAndPackWithDumps(benchmark::State& state) {
  auto m = MatchUnderWay(state);
  if (!m) {
    return;
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "qx_match_step_bench_dumps";
  std::filesystem::create_directories(folder);
  m->Block->DumpDir = folder;
  m->Block->WriteDumps = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m->SavePacked().size());
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_SnapshotSaveAndPackWithDumps);

}  // namespace

BENCHMARK_MAIN();
