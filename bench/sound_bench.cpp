// The sound service's start-up load of every bank (scan, decode, channels), on
// one thread against every core, over stand-in banks of the size a full game
// carries; and the mixer's callback cost per 10 ms of output with 32 channels
// playing.
//
// The stand-in banks: 48 layered effects in each of se (44,100 Hz stereo), yse
// (44,100 Hz mono) and zse (22,050 Hz mono) of 0.15-1.2 s, 24 short sounds of
// 0.1-0.8 s and 10 looping music tracks of 40-80 s with a loop header, Ogg
// Vorbis with noise over a tone so the bit rates are those of real sound.
//
//   sound_bench --write-banks=FOLDER   writes the banks under FOLDER/data/wav
//                                      (for timing the game's start-up) and ends.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "data/game_text.h"
#include "platform/audio_mixer.h"
#include "platform/parallel_jobs.h"
#include "platform/paths.h"
#include "sound_input/ogg_data.h"
#include "sound_input/ogg_data_ctrl.h"
#include "sound_input/sound_channels.h"
#include "sound_input/support/ogg_encode.h"

namespace {

namespace fs = std::filesystem;

struct TBankPlan {
  const char* Prefix;  // under the program folder, as the service names it
  int Count;
  long Rate;
  int Channels;
  double MinSeconds;
  double MaxSeconds;
  bool Loop;
};

constexpr TBankPlan kPlan[] = {
    {"data/wav/se/se/se", 48, 44100, 2, 0.15, 1.2, false},
    {"data/wav/se/yse/yse", 48, 44100, 1, 0.15, 1.2, false},
    {"data/wav/se/zse/zse", 48, 22050, 1, 0.15, 1.2, false},
    {"data/wav/sse/sse", 24, 44100, 2, 0.1, 0.8, false},
    {"data/wav/bgm/bgm", 10, 44100, 2, 40.0, 80.0, true},
};
constexpr double kNoise = 0.2;
constexpr float kLoopStartSeconds = 2.0f;
constexpr int kEncodeThreads = 3;

struct TStandInFile {
  fs::path File;
  qx::test::TOggSpec Spec;
  bool Loop = false;
};

// Writes every stand-in bank file under `folder`, encoding on a few threads.
void WriteStandInBanks(const fs::path& folder) {
  std::mt19937 rng(14);
  std::vector<TStandInFile> files;
  for (const TBankPlan& bank : kPlan) {
    for (int n = 0; n < bank.Count; ++n) {
      TStandInFile f;
      f.File = folder / (bank.Prefix + qx::ZeroPadStr(n, 3) + ".ogg");
      const double seconds =
          std::uniform_real_distribution<>(bank.MinSeconds, bank.MaxSeconds)(rng);
      f.Spec.Rate = bank.Rate;
      f.Spec.Channels = bank.Channels;
      f.Spec.Frames = static_cast<int64_t>(seconds * static_cast<double>(bank.Rate));
      f.Spec.Frequency = 220.0 + 5.0 * static_cast<double>(files.size() % 100);
      f.Spec.Noise = kNoise;
      f.Loop = bank.Loop;
      fs::create_directories(f.File.parent_path());
      files.push_back(f);
    }
  }
  platform::ForEachOnThreads(files.size(), kEncodeThreads, [&](size_t i) {
    const TStandInFile& f = files[i];
    std::vector<uint8_t> bytes = qx::test::EncodeOgg(f.Spec);
    if (f.Loop) {
      const auto end = static_cast<float>(static_cast<double>(f.Spec.Frames) / f.Spec.Rate);
      bytes = qx::test::WithLoopHeader(bytes, {{kLoopStartSeconds, end, -1}});
    }
    std::ofstream(f.File, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  });
}

// The stand-in banks in a program folder of their own, written once per run.
class StandInProgram {
 public:
  StandInProgram() {
    root_ = fs::temp_directory_path() / ("qx_sound_bench_" + std::to_string(::getpid()));
    WriteStandInBanks(root_);
    platform::SetProgramFolder(root_);
  }
  ~StandInProgram() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

 private:
  fs::path root_;
};

void LoadAllBanks(benchmark::State& state, int threads) {
  static const StandInProgram program;
  size_t files = 0;
  for (auto _ : state) {
    qx::TDDSD sound;
    sound.InitializeWithoutDevice();
    qx::TOggDataCtrl service(sound);
    if (const qx::SoundLoadResult loaded = service.Load(threads); !loaded.ok()) {
      state.SkipWithError(loaded.reason.c_str());
      return;
    }
    files = 0;
    for (const qx::TSoundBank& bank : qx::kSoundBanks) {
      files += static_cast<size_t>(service.Highest(bank.Id) + 1);
    }
  }
  state.counters["files"] = static_cast<double>(files);
  state.counters["threads"] = threads;
}

void BM_DecodeAllBanksSerial(benchmark::State& state) {
  LoadAllBanks(state, 1);
}
BENCHMARK(BM_DecodeAllBanksSerial)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DecodeAllBanksParallel(benchmark::State& state) {
  LoadAllBanks(state, static_cast<int>(std::thread::hardware_concurrency()));
}
BENCHMARK(BM_DecodeAllBanksParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// 10 ms of output from a 1000-channel mixer with 32 channels playing looped sounds at
// different levels and pans: what one audio callback does.
void BM_MixerCallbackPer10ms32Channels(benchmark::State& state) {
  platform::AudioMixer mixer(1000);
  for (int ch = 0; ch < 32; ++ch) {
    auto pcm = std::make_shared<platform::PcmData>();
    pcm->samples.resize(44100 * 2);
    for (size_t i = 0; i < pcm->samples.size(); ++i) {
      pcm->samples[i] = static_cast<int16_t>((i * (ch + 3)) % 20000 - 10000);
    }
    const int channel = 256 + ch * 20;
    mixer.SetBuffer(channel, pcm);
    mixer.SetAttenuation(channel, -100 * ch);
    mixer.SetPan(channel, (ch - 16) * 100);
    mixer.Play(channel, true, true);
  }
  std::vector<int16_t> out(441 * 2);
  for (auto _ : state) {
    mixer.Render(out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixerCallbackPer10ms32Channels)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view kWriteBanks = "--write-banks=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind(kWriteBanks, 0) == 0) {
      WriteStandInBanks(fs::path(arg.substr(kWriteBanks.size())));
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
