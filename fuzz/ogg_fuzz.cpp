// The Ogg loader on arbitrary bytes, loop header included: the first bytes pick
// whether the input goes behind an "ALPHAOGG" header with loop points of its own.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "sound_input/ogg_data.h"

namespace {

constexpr uint32_t kFuzzMaxSeconds = 20;  // keeps each run's memory small

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool bound = qx::BindVorbis(nullptr);
  if (!bound) {
    __builtin_trap();
  }
  std::vector<uint8_t> file(data, data + size);
  if (size > 0 && (data[0] & 1) != 0 && size >= 1 + 192) {
    // Header from the input's next 192 bytes, Ogg data after it.
    std::vector<uint8_t> headed(8);
    std::memcpy(headed.data(), "ALPHAOGG", 8);
    headed.insert(headed.end(), data + 1, data + size);
    file = std::move(headed);
  }
  const qx::TOggDecodeResult r = qx::DecodeOggStream(file, kFuzzMaxSeconds);
  if (r.Pcm != nullptr && r.Pcm->samples.size() % 512 != 0) {
    __builtin_trap();  // decoded sizes are whole kilobytes
  }
  return 0;
}
