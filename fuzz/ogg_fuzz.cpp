// The Ogg loader on arbitrary bytes, loop header included: the first byte only
// picks whether the rest of the input goes behind an "ALPHAOGG" header (its
// loop points from the input's next 192 bytes) or is taken as the file itself,
// so plain Ogg files are reached whatever byte they start with.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "sound_input/ogg_data.h"

namespace {

constexpr uint32_t kFuzzMaxSeconds = 20;  // keeps each run's memory small
constexpr uint8_t kHeaderSelector = 1;     // in the first byte: the rest is behind a header

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool bound = qx::BindVorbis(nullptr);
  if (!bound) {
    __builtin_trap();
  }
  if (size == 0) {
    return 0;
  }
  const bool headed = (data[0] & kHeaderSelector) != 0;
  std::vector<uint8_t> file;
  if (headed) {
    file.resize(8);
    std::memcpy(file.data(), "ALPHAOGG", 8);
  }
  file.insert(file.end(), data + 1, data + size);
  const qx::TOggDecodeResult r = qx::DecodeOggStream(file, kFuzzMaxSeconds);
  if (r.Pcm != nullptr && r.Pcm->samples.size() % 512 != 0) {
    __builtin_trap();  // decoded sizes are whole kilobytes
  }
  return 0;
}
