// Any bytes as a packed stream: the decoder either refuses them whole or
// gives a result within its limits. The same bytes as plain input must come
// back unchanged through the encoder and decoder.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "data/bpe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  constexpr std::size_t kLimit = 1 << 20;
  const qx::BpeResult decoded = qx::BpeExpand(bytes, 61668, kLimit);
  if (decoded.ok() ? decoded.bytes.size() < 61668 || decoded.bytes.size() > kLimit
                   : !decoded.bytes.empty()) {
    std::abort();
  }
  const std::vector<std::uint8_t> packed = qx::BpeCompress(bytes);
  const qx::BpeResult back = qx::BpeExpand(packed, size, size);
  if (!back.ok() || back.bytes.size() != size ||
      !std::equal(back.bytes.begin(), back.bytes.end(), data)) {
    std::abort();
  }
  return 0;
}
