// The walking character of the mode-select screen: it dashes or strolls
// across, stops in the middle, and jumps off the screen when the microphone
// hears something loud, to drop back in from the far depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qx {

class TQXPlayer;

// The newest bytes of the microphone capture (16-bit signed samples, little-endian).
class TMicSource {
 public:
  virtual ~TMicSource() = default;
  // Fills out with the latest captured bytes (from the capture's read position); returns
  // how many were written (the rest stays zero).
  virtual size_t ReadLatest(std::span<uint8_t> out) = 0;
};

// The loudness test: a 1,000-byte buffer from the microphone; a sample peak above
// 64 * 256 sets WalkerJump. Without a microphone nothing is heard.
void WalkerListen(TQXPlayer& walker, TMicSource* mic);

// One frame of the walker: its motion step, then the walk rules.
void UpdateWalker(TQXPlayer& walker, TMicSource* mic);

}  // namespace qx
