// Building the whole data pack from the repository's sources in memory:
// every table checked, every picture drawn and every archive packed. The
// build runs whenever a source changes, so it should take seconds at most.
#include <benchmark/benchmark.h>

#include "data_pack.h"
#include "pack_sources.h"

namespace {

void BM_MakeDataPack(benchmark::State& state) {
  const qxdata::PackSources sources = qxdata::PackSources::ReadFolder(QX_DATA_SOURCE_DIR);
  size_t bytes = 0;
  for (auto _ : state) {
    const qxdata::DataPack pack = qxdata::MakeDataPack(sources);
    benchmark::DoNotOptimize(pack.files.data());
    bytes = 0;
    for (const qxdata::PackFile& f : pack.files) {
      bytes += f.bytes.size();
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MakeDataPack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
