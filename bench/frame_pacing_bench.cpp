// How evenly frames keep their 60 Hz schedule on this machine:
//   - FramePacing600: 600 paced frames of the loop thread alone on the real
//     clock with an empty scene: the deviation of the frame interval from
//     1/60 s and the CPU share of the wait (all the thread does);
//   - PresentedFrames600: the whole game (QX_DATA_DIR names the folder that
//     holds data/) in its window at the default scale 2 (1024 x 480): button 2
//     at the title starts the attract demo, and 600 frames of the demo, each
//     one's changed parts handed to the presenter on the window thread and
//     shown, are measured. The headline, "server_*": the
//     interval between frames as they reach the X server (after the paint,
//     a round trip to the server) against the interval of their paced
//     points, since a frame like the one on screen is not presented again. Beside it: when each
//     frame reaches the presenter ("shown") and when the window paints it ("painted"), from the
//     frame's paced point and as intervals against 1/60 s, with the CPU share of the whole process
//     and of the loop thread.
//     Run it under xvfb-run (with QT_QPA_PLATFORM=offscreen there is no X
//     server, and "server" is the end of the paint).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "app/loop/frame_loop.h"
#include "app/loop/frame_scenes.h"
#include "app/loop/game_devices.h"
#include "app/net/lock_step_glue_api.h"
#include "app/net/room_net.h"
#include "app/net/session_dispatcher_api.h"
#include "app/scene/scene_ctrl.h"
#include "app/shell/game_app.h"
#include "app/shell/shell_flags.h"
#include "data/glb_record.h"
#include "platform/clock.h"
#include "platform/game_window.h"
#include "platform/key_mouse_state.h"
#include "platform/paths.h"
#include "platform/presenter.h"
#include "platform/sync_call.h"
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
    TLoopRig rig(platform::SystemClock(), TPacing::kPaced);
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
  TLoopRig rig(platform::SystemClock(), TPacing::kUnpaced);
  for (auto _ : state) {
    rig.loop->RunFramesInline(1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnpacedFrame);

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// A frame that reached the presenter, and when.
struct TPresentTime {
  int64_t Frame = 0;
  double Time = 0;
};

// The window's presenter with the moment each frame reaches it noted.
class TTimedPresenter final : public platform::Presenter {
 public:
  explicit TTimedPresenter(platform::Presenter& inner) : inner_(inner) {
    inner_.SetShownHandler([this] {
      const std::lock_guard<std::mutex> guard(lock_);
      at_server_.push_back(SteadySeconds());
    });
  }
  ~TTimedPresenter() override { inner_.SetShownHandler({}); }
  void SetClientSize(int width, int height) override { inner_.SetClientSize(width, height); }
  void Present(const uint32_t* pixels, int width, int height, int pitch,
               std::span<const platform::FrameRect> changed) override {
    {
      // Noted first: the presenter may show the frame before it returns.
      const std::lock_guard<std::mutex> guard(lock_);
      presents_.push_back({frame_.load(), SteadySeconds()});
    }
    inner_.Present(pixels, width, height, pitch, changed);
  }
  // The frame the loop thread is about to draw.
  void SetFrame(int64_t frame) { frame_.store(frame); }
  void ReleaseFrame() override { inner_.ReleaseFrame(); }
  // The display's repaint handler runs at the start of every paint: note when.
  void SetDisplayHandlers(std::function<void()> on_lost,
                          std::function<void()> on_repaint) override {
    std::function<void()> timed;
    if (on_repaint) {
      timed = [this, on_repaint = std::move(on_repaint)] {
        {
          const std::lock_guard<std::mutex> guard(lock_);
          paints_.push_back(SteadySeconds());
        }
        on_repaint();
      };
    }
    inner_.SetDisplayHandlers(std::move(on_lost), std::move(timed));
  }
  std::vector<TPresentTime> Presents() {
    const std::lock_guard<std::mutex> guard(lock_);
    return presents_;
  }
  std::vector<double> Paints() {
    const std::lock_guard<std::mutex> guard(lock_);
    return paints_;
  }
  std::vector<double> AtServer() {
    const std::lock_guard<std::mutex> guard(lock_);
    return at_server_;
  }

 private:
  platform::Presenter& inner_;
  std::mutex lock_;
  std::atomic<int64_t> frame_{0};
  std::vector<TPresentTime> presents_;
  std::vector<double> paints_;
  std::vector<double> at_server_;
};

// How far the interval between two frames on their way to the screen is from
// the interval between their paced points: a frame like the one on screen is
// not presented, so two presented frames may be several frame times apart.
double OffSchedule(double interval, double scheduled) {
  return std::abs(interval - scheduled);
}

void BM_PresentedFrames600(benchmark::State& state) {
  const char* dir = std::getenv("QX_DATA_DIR");
  if (dir == nullptr) {
    state.SkipWithError("set QX_DATA_DIR to the folder that holds data/");
    return;
  }
  constexpr int kFrames = 600;
  constexpr int kTitleFrames = 30;        // the title before button 2
  constexpr int kPressFrames = 10;        // button 2 held
  constexpr int kDemoSettleFrames = 60;   // the demo's first frames are not counted
  constexpr int64_t kNotYet = INT64_MAX;  // the demo has not started
  constexpr int kButton2Key = 5;          // the configuration's key codes: 4 directions, buttons
  for (auto _ : state) {
    platform::SetProgramFolder(dir);
    int argc = 1;
    char name[] = "frame_pacing_bench";
    char* argv[] = {name, nullptr};
    platform::GuiApp gui(argc, argv);
    platform::ResumeSyncCalls();
    platform::GameWindow window;
    TTimedPresenter presenter(window);
    TGameAppConfig config;
    config.Presenter = &presenter;
    config.IsMinimised = [&window] { return window.IsMinimised(); };
    TGameApp game(config);
    window.Show();
    if (!game.Start()) {
      state.SkipWithError("the game did not start");
      return;
    }
    // Loop thread: the paced point of each frame (its schedule base once the
    // wait has ended) and the thread's CPU time.
    std::vector<double> paced;
    paced.reserve(kFrames + kTitleFrames);
    int64_t first_measured = kNotYet;  // the first frame measured
    const int key = game.Glb().Config.CfgData.KeyCodes[kButton2Key];
    platform::KeyMouseState& keys = game.Devices().KeyMouse();
    keys.foreground.store(1);
    double loop_cpu_start = 0;
    double loop_cpu_end = 0;
    double wall_start = 0;
    double process_cpu_start = 0;
    int64_t calls = 0;
    const TSyncCaller sync = [&](const std::function<void()>& fn) {
      const bool dispatcher = calls % 2 == 0;
      ++calls;
      if (dispatcher) {
        const int64_t frame = calls / 2;
        if (frame == kTitleFrames || frame == kTitleFrames + kPressFrames) {
          keys.keys[static_cast<size_t>(key)].store(frame == kTitleFrames ? platform::kKeyHeld : 0);
        }
        if (first_measured == kNotYet && game.Scenes().IsMatchScene()) {
          first_measured = frame + kDemoSettleFrames;
        }
        if (frame == first_measured) {
          loop_cpu_start = ThreadCpuSeconds();
          wall_start = SteadySeconds();
          process_cpu_start = ProcessCpuSeconds();
        }
        paced.push_back(game.Loop().LastFrameTime());
        presenter.SetFrame(frame);
      }
      if (platform::SyncCall(fn) != platform::SyncResult::kDone) {
        return false;
      }
      if (!dispatcher && first_measured != kNotYet && calls / 2 >= kFrames + first_measured) {
        loop_cpu_end = ThreadCpuSeconds();
        platform::SyncCall([&gui] { gui.Quit(0); });
        return false;
      }
      return true;
    };
    game.StartLoopThread(sync, [&gui] { gui.Quit(3); });
    gui.Exec();
    game.StopLoopThread();
    const double wall = SteadySeconds() - wall_start;
    const double process_cpu = ProcessCpuSeconds() - process_cpu_start;
    // Frames like the one on screen are not presented again: only the ones
    // presented count, each against its own paced point.
    std::vector<double> shown;
    std::vector<size_t> shown_frame;
    std::vector<double> latency;
    std::vector<double> interval;
    for (const TPresentTime& p : presenter.Presents()) {
      if (p.Frame < first_measured || static_cast<size_t>(p.Frame) >= paced.size()) {
        continue;
      }
      const auto frame = static_cast<size_t>(p.Frame);
      latency.push_back(p.Time - paced[frame]);
      if (!shown.empty()) {
        interval.push_back(
            OffSchedule(p.Time - shown.back(), paced[frame] - paced[shown_frame.back()]));
      }
      shown.push_back(p.Time);
      shown_frame.push_back(frame);
    }
    if (interval.empty()) {
      state.SkipWithError("frames were not shown");
      return;
    }
    // The paint that shows frame i: the first one after it reached the
    // presenter and before the next frame did (a frame overtaken by the next
    // one before any paint is not shown).
    const std::vector<double> paints = presenter.Paints();
    std::vector<double> painted_latency;
    std::vector<double> painted_interval;
    double previous_paint = -1;
    size_t previous_frame = 0;
    int64_t overtaken = 0;
    auto next = paints.begin();
    for (size_t i = 0; i < shown.size(); ++i) {
      next = std::lower_bound(next, paints.end(), shown[i]);
      const double until = i + 1 < shown.size() ? shown[i + 1] : 1e300;
      if (next == paints.end() || *next >= until) {
        ++overtaken;
        previous_paint = -1;
        continue;
      }
      painted_latency.push_back(*next - shown[i] + latency[i]);
      if (previous_paint >= 0) {
        painted_interval.push_back(
            OffSchedule(*next - previous_paint, paced[shown_frame[i]] - paced[previous_frame]));
      }
      previous_paint = *next;
      previous_frame = shown_frame[i];
    }
    if (!painted_latency.empty() && !painted_interval.empty()) {
      state.counters["painted_after_paced_median_us"] = Percentile(painted_latency, 0.5) * 1e6;
      state.counters["painted_after_paced_p99_us"] = Percentile(painted_latency, 0.99) * 1e6;
      state.counters["painted_interval_dev_p99_us"] = Percentile(painted_interval, 0.99) * 1e6;
    }
    // The headline: frames as they reach the X server, from the first one
    // after the settling frames were shown.
    const std::vector<double> at_server = presenter.AtServer();
    // Each arrival shows the newest frame presented before it.
    std::vector<double> server_interval;
    double previous_arrival = -1;
    size_t previous_arrival_frame = 0;
    for (const double t : at_server) {
      const auto newest = std::upper_bound(shown.begin(), shown.end(), t);
      if (newest == shown.begin()) {
        continue;
      }
      const size_t frame = shown_frame[static_cast<size_t>(newest - shown.begin()) - 1];
      if (previous_arrival >= 0 && frame != previous_arrival_frame) {
        server_interval.push_back(
            OffSchedule(t - previous_arrival, paced[frame] - paced[previous_arrival_frame]));
      }
      if (frame != previous_arrival_frame || previous_arrival < 0) {
        previous_arrival = t;
        previous_arrival_frame = frame;
      }
    }
    if (!server_interval.empty()) {
      state.counters["server_interval_dev_median_us"] = Percentile(server_interval, 0.5) * 1e6;
      state.counters["server_interval_dev_p99_us"] = Percentile(server_interval, 0.99) * 1e6;
      state.counters["server_interval_dev_max_us"] = Percentile(server_interval, 1.0) * 1e6;
    }
    state.counters["frames_at_server"] = static_cast<double>(server_interval.size() + 1);
    state.counters["frames_presented"] = static_cast<double>(shown.size());
    state.counters["frames_not_painted"] = static_cast<double>(overtaken);
    state.counters["shown_after_paced_median_us"] = Percentile(latency, 0.5) * 1e6;
    state.counters["shown_after_paced_p99_us"] = Percentile(latency, 0.99) * 1e6;
    state.counters["shown_after_paced_max_us"] = Percentile(latency, 1.0) * 1e6;
    state.counters["interval_dev_median_us"] = Percentile(interval, 0.5) * 1e6;
    state.counters["interval_dev_p99_us"] = Percentile(interval, 0.99) * 1e6;
    state.counters["interval_dev_max_us"] = Percentile(interval, 1.0) * 1e6;
    state.counters["process_cpu_share"] = process_cpu / wall;
    state.counters["loop_thread_cpu_share"] = (loop_cpu_end - loop_cpu_start) / wall;
  }
}
BENCHMARK(BM_PresentedFrames600)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
