// The WAVE reader on arbitrary bytes: a sound bank file may hold anything.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sound_input/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qx::TWaveParse wave = qx::ParseWave(std::span<const uint8_t>(data, size));
  const platform::PcmRef pcm = qx::WaveToPcm(wave);
  if (wave.ok() && pcm == nullptr) {
    __builtin_trap();  // a playable file always gives sound data
  }
  return 0;
}
