// How evenly the frame loop keeps its 60 Hz schedule on this machine: 600
// paced frames on the real clock with an empty scene, reporting the median
// and 99th-percentile deviation of the frame interval from 1/60 s and the CPU
// time the loop thread spends waiting (sleeping in 1 ms steps, then polling).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/frame_scenes.h"
#include "app/lock_step_glue.h"
#include "app/room_net.h"
#include "app/session_dispatcher.h"
#include "app/shell_flags.h"
#include "data/glb_record.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "sound_input/sound_service.h"

namespace {

using namespace qx;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The global state reads and writes its record file in the program's folder:
// point that at a scratch folder for the run.
struct TScratchFolder {
  TScratchFolder() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / ("qx_pacing_" + std::to_string(rd()));
    std::filesystem::create_directories(path / "data");
    platform::SetProgramFolder(path);
  }
  ~TScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

struct TLoopRig {
  TLoopRig(platform::Clock& clock, TPacing pacing) {
    glb = std::make_unique<TGlobalVEK>();
    TFrameLoopLinks links;
    links.Clock = &clock;
    links.Scenes = &scenes;
    links.Glb = glb.get();
    links.Flags = &flags;
    links.Net = &net;
    links.Glue = &glue;
    links.Sound = &sound;
    links.Dispatcher = &dispatcher;
    loop = std::make_unique<TFrameLoop>(links, pacing);
  }
  TIdleFrameScenes scenes;  // costs nothing: the frame is all pacing
  TShellFlags flags;
  TOfflineNet net;
  TOfflineLockStepGlue glue;
  TSilentSound sound;
  TIdleSessionDispatcher dispatcher;
  std::unique_ptr<TGlobalVEK> glb;
  std::unique_ptr<TFrameLoop> loop;
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  return v[i];
}

void BM_FramePacing600(benchmark::State& state) {
  TScratchFolder scratch;
  constexpr int kFrames = 600;
  const double ideal = 1.0 / 60.0;
  for (auto _ : state) {
    TLoopRig rig(platform::SystemClock(), TPacing::Paced);
    rig.loop->RestartSchedule();
    std::vector<double> deviations;
    deviations.reserve(kFrames);
    double previous = rig.loop->LastFrameTime();
    const double cpu_start = ThreadCpuSeconds();
    for (int i = 0; i < kFrames; ++i) {
      rig.loop->FrameStep();
      const double start = rig.loop->LastFrameTime();
      deviations.push_back(std::abs((start - previous) - ideal));
      previous = start;
    }
    const double cpu = ThreadCpuSeconds() - cpu_start;
    state.counters["median_dev_us"] = Percentile(deviations, 0.5) * 1e6;
    state.counters["p99_dev_us"] = Percentile(deviations, 0.99) * 1e6;
    state.counters["max_dev_us"] = Percentile(deviations, 1.0) * 1e6;
    // The empty scene costs next to nothing, so the thread's CPU time is the wait's.
    state.counters["wait_cpu_ms_per_frame"] = cpu / kFrames * 1e3;
    state.counters["wait_cpu_share"] = cpu / (kFrames * ideal);
  }
}
BENCHMARK(BM_FramePacing600)->Iterations(1)->Unit(benchmark::kSecond);

// Frames per second of the unpaced (headless) loop with an empty scene: the
// loop's own overhead per frame.
void BM_UnpacedFrame(benchmark::State& state) {
  TScratchFolder scratch;
  TLoopRig rig(platform::SystemClock(), TPacing::Unpaced);
  for (auto _ : state) {
    rig.loop->RunFramesInline(1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnpacedFrame);

}  // namespace

BENCHMARK_MAIN();
