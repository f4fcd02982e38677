// The sound service's start-up decode of every bank file, on one thread against
// every core, over stand-in banks of the sizes the game ships (40 effects of
// 0.2-2 s and 8 music tracks of 60-90 s, Ogg Vorbis at 44,100 Hz stereo); and the
// mixer's callback cost per 10 ms of output with 32 channels playing.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/audio_mixer.h"
#include "sound_input/ogg_data.h"
#include "sound_input/ogg_data_ctrl.h"
#include "sound_input/support/ogg_encode.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEffects = 40;
constexpr int kTracks = 8;

// The stand-in banks, written once per run to a temporary folder.
class StandInBanks {
 public:
  StandInBanks() {
    root_ = fs::temp_directory_path() / ("qx_sound_bench_" + std::to_string(::getpid()));
    fs::create_directories(root_);
    std::mt19937 rng(14);
    for (int i = 0; i < kEffects + kTracks; ++i) {
      const bool music = i >= kEffects;
      const double seconds = music ? std::uniform_real_distribution<>(60, 90)(rng)
                                   : std::uniform_real_distribution<>(0.2, 2.0)(rng);
      qx::test::TOggSpec spec;
      spec.Frames = static_cast<int64_t>(seconds * 44100);
      spec.Frequency = 220.0 + 20 * i;
      const std::vector<uint8_t> bytes = qx::test::EncodeOgg(spec);
      const fs::path file = root_ / (std::to_string(i) + ".ogg");
      std::ofstream(file, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
      jobs_.push_back({file, true});
    }
  }
  ~StandInBanks() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const std::vector<qx::TSoundFileJob>& Jobs() const { return jobs_; }

 private:
  fs::path root_;
  std::vector<qx::TSoundFileJob> jobs_;
};

const StandInBanks& Banks() {
  static const StandInBanks banks;
  return banks;
}

void DecodeBanks(benchmark::State& state, int threads) {
  qx::BindVorbis(nullptr);
  const auto& jobs = Banks().Jobs();
  for (auto _ : state) {
    const std::vector<qx::TSoundFileResult> results = qx::DecodeSoundFiles(jobs, threads);
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["files"] = static_cast<double>(jobs.size());
  state.counters["threads"] = threads;
}

void BM_DecodeAllBanksSerial(benchmark::State& state) {
  DecodeBanks(state, 1);
}
BENCHMARK(BM_DecodeAllBanksSerial)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_DecodeAllBanksParallel(benchmark::State& state) {
  DecodeBanks(state, static_cast<int>(std::thread::hardware_concurrency()));
}
BENCHMARK(BM_DecodeAllBanksParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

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
BENCHMARK_MAIN();
