// One frame of input work in a lock-step match: four members' lock-step pads
// (one reading its device, three replaying records) and the four local pads
// fed from them, with edges, history, repeats and double taps.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "sound_input/di_vek.h"
#include "sound_input/headless_input_device.h"

namespace {

void BM_LockStepFrame(benchmark::State& state) {
  qx::THeadlessInputDevice device;
  std::array<qx::TDIVEK, 4> lock_step = {qx::TDIVEK(device, 0, true), qx::TDIVEK(device, 1, true),
                                         qx::TDIVEK(device, 2, true), qx::TDIVEK(device, 3, true)};
  std::array<qx::TDIVEK, 4> local = {qx::TDIVEK(device, 0, false), qx::TDIVEK(device, 1, false),
                                     qx::TDIVEK(device, 2, false), qx::TDIVEK(device, 3, false)};
  lock_step[0].SetRemote(false);
  lock_step[0].SetDeviceIndex(qx::kDeviceKeyboard);
  for (qx::TDIVEK& pad : lock_step) {
    pad.SetInputDelay(8);
  }
  uint32_t frame = 0;
  for (auto _ : state) {
    ++frame;
    device.SetWord(qx::kDeviceKeyboard, (frame & 8) ? qx::kKeyRight : 0x0001);
    for (int m = 0; m < 4; ++m) {
      if (m != 0) {
        lock_step[m].SetRecvKeys(lock_step[0].OwnRecord());
      }
      lock_step[m].Update(frame);
      local[m].TakeLockStepWords(lock_step[m]);
    }
    benchmark::DoNotOptimize(local[3].CommandCode());
  }
}
BENCHMARK(BM_LockStepFrame);

}  // namespace

BENCHMARK_MAIN();
